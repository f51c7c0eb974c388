// The Edit control's text and its lines: caret moves, edits and word wrapping, free of windows
// so they read on their own. Positions count UTF-16 units; "\r\n" ends a line and counts two.
// Internal to device/.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace device::detail {

// One shown line: text[start, end), its line end (if any) after it.
struct EditLine {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The x of each unit's end within a piece of text (partial extents), in pixels.
using MeasureText = std::function<std::vector<int>(std::u16string const& piece)>;

// The lines of a text: a single-line box has one (line ends included as they are); a multi-line
// box breaks at each "\r\n" and wraps a line longer than `width` after its last space that fits,
// or inside a word that alone is too long.
std::vector<EditLine> lay_out_lines(std::u16string const& text, bool multi_line, int width, MeasureText const& measure);

// The index of the line that holds the position (a position at a wrap belongs to the next line).
std::size_t line_of(std::vector<EditLine> const& lines, std::size_t position);

// One step left or right from the position, over a "\r\n" or a surrogate pair as one.
std::size_t step_back(std::u16string const& text, std::size_t position);
std::size_t step_forward(std::u16string const& text, std::size_t position);

} // namespace device::detail
