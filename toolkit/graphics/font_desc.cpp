#include "font_desc.h"

#include <foundation/text/number.h>

namespace {

// An integer field: blanks, an optional sign and at most 18 digits, so that no value wraps.
char16_t const* parse_field(char16_t const* first, char16_t const* last, std::int64_t& out)
{
    char16_t const* start = skip_spaces(first, last);
    char16_t const* end = parse_int64(start, last, out);
    if (!end || end - start > 19)
        return nullptr;
    return end;
}

} // namespace

FontDesc::FontDesc(std::u16string face_, std::int32_t size_, std::int32_t scale_)
    : size(size_)
    , scale(scale_)
    , face(std::move(face_))
{
}

bool FontDesc::parse(char16_t const* first, char16_t const* last)
{
    std::int64_t fields[4] {};
    char16_t const* at = first;
    for (auto& field : fields) {
        at = parse_field(at, last, field);
        if (!at)
            return false;
    }
    if (fields[0] < 0 || fields[0] > max_font_desc_size)
        return false;
    size = std::int32_t(fields[0]);
    bold = fields[1] != 0;
    italic = fields[2] != 0;
    underline = fields[3] != 0;
    at = skip_spaces(at, last);
    face.assign(at, last);
    return true;
}

bool FontDesc::operator==(FontDesc const& other) const
{
    return size == other.size && scale == other.scale && bold == other.bold && italic == other.italic
        && underline == other.underline && face == other.face;
}

FontDesc default_font_desc(std::int32_t scale) { return FontDesc(u"Tahoma", 12, scale); }
