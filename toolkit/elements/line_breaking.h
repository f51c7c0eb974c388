// Breaking a text into lines of a width, over the partial extents of one measuring call (the
// width after each code unit), without measuring again. Lines break after a blank or control
// character (below 33) or a zero-width space, which then belongs to neither line; at a newline,
// which always ends its line; and inside a word only when the word fits on no line. Shared by the
// text and rich text elements.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct TextLine {
    std::int32_t start = 0;
    std::int32_t length = 0;

    bool operator==(TextLine const& other) const { return start == other.start && length == other.length; }
};

// The lines, in order, never overlapping, inside the text; at least one. reserve is taken from
// the first line's width (a first line that cannot hold anything stays empty). A text ending in a
// newline ends with an empty line. A word cut inside is never cut between the two halves of a
// surrogate pair. Missing partial extents count as the last one given.
std::vector<TextLine> break_lines(std::u16string_view text, std::int32_t width,
    std::vector<std::int32_t> const& partial_extents, std::int32_t reserve);

// Where the breaker may break: units below 33 and U+200B.
inline bool is_break_candidate(char16_t unit) { return unit < 33 || unit == u'\u200B'; }
