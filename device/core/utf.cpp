#include "utf.h"

namespace device::detail {

namespace {

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(const char16_t* text, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

// UTF-8 to UTF-16; each malformed sequence (bad lead, missing continuation, overlong form,
// surrogate or value above U+10FFFF) becomes one U+FFFD.
std::u16string utf8_to_utf16(const char* text, std::size_t count)
{
    auto const* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u16string out;
    out.reserve(count);
    std::size_t i = 0;
    while (i < count) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
        if (lead > 0xF4)
            length = 0;
        char32_t cp = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        std::size_t j = 1;
        for (; length > 0 && j < static_cast<std::size_t>(length); ++j) {
            if (i + j >= count || (bytes[i + j] & 0xC0) != 0x80)
                break;
            unsigned char next = bytes[i + j];
            // The second byte limits the range: no overlong forms, surrogates or values past U+10FFFF.
            if (j == 1
                && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) || (lead == 0xF0 && next < 0x90)
                    || (lead == 0xF4 && next > 0x8F)))
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (length == 0 || j < static_cast<std::size_t>(length)) {
            out += u'\xFFFD';
            i += length == 0 ? 1 : j;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string to_utf8(std::u16string_view text) { return utf16_to_utf8(text.data(), text.size()); }
std::u16string to_utf16(std::string_view text) { return utf8_to_utf16(text.data(), text.size()); }

} // namespace device::detail
