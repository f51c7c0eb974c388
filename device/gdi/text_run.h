// A line of UTF-16 text as characters with their widths: a surrogate pair is one character, an
// unpaired surrogate is U+FFFD.
#pragma once

#include "glyph_cache.h"

#include <cstdint>
#include <vector>

namespace device::gdi {

struct RunCharacter {
    char32_t c;
    std::int32_t units; // 1, or 2 for a pair
    std::int32_t advance;
};

// The character that begins at text[i] and the units it takes.
inline char32_t character_at(char16_t const* text, std::int32_t count, std::int32_t i, std::int32_t& units)
{
    char32_t c = text[i];
    units = 1;
    if (c < 0xD800 || c >= 0xE000)
        return c;
    if (c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    return 0xFFFD;
}

// The characters of text[0, count) and their advances in the font; the sum goes to width.
void measure_run(RealizedFont& font, char16_t const* text, std::int32_t count, std::vector<RunCharacter>& out,
    std::int64_t& width);

} // namespace device::gdi
