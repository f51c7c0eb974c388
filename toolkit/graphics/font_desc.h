// FontDesc: what a font is, as a skin describes it. In a skin a description is one text of five
// blank-separated fields: size, bold, italic, underline (integers) and the face (the rest).
#pragma once

#include <cstdint>
#include <string>

struct FontDesc {
    // Points as written in the skin, 0 to 200 (0: no font of its own).
    std::int32_t size = 0;
    // The skin's zoom factor: 1, 2, 4 ...; set by the skin loader, not by parse.
    std::int32_t scale = 1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::u16string face = u"Tahoma";

    FontDesc() = default;
    FontDesc(std::u16string face, std::int32_t size, std::int32_t scale);

    // Reads size, bold, italic and underline (non-zero is true), then everything after the
    // blanks that follow as the face. False, with the description unchanged, when a number has
    // no digits or the size lies outside 0 to 200. An empty face is taken.
    bool parse(char16_t const* first, char16_t const* last);

    bool operator==(FontDesc const& other) const;
    bool operator!=(FontDesc const& other) const { return !(*this == other); }
};

// The largest size a description holds.
constexpr std::int32_t max_font_desc_size = 200;

// Size 12, "Tahoma", the scale, no styles.
FontDesc default_font_desc(std::int32_t scale);
