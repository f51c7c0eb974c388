/*
 * Splits a text into the lines an edit box shows and finds the places a caret may step to.
 * lay_out_lines cuts at each "\r\n" and has wrap_paragraph break the pieces to the width; line_of
 * then searches the resulting ranges, which must be in ascending order. Nothing is kept between
 * calls, so lines must be laid out again once the text or width changes.
 */
#include "edit_lines.h"

#include <algorithm>

namespace device::detail {
namespace {

bool is_high(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool is_low(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Wraps text[start, end) into lines no wider than width. The paragraph is measured once: a line's
// widths are its units' extents less the extent where it starts.
void wrap_paragraph(std::u16string const& text, std::size_t start, std::size_t end, int width,
    MeasureText const& measure, std::vector<EditLine>& lines)
{
    std::size_t const first = start;
    std::vector<int> const extents = start == end ? std::vector<int>() : measure(text.substr(start, end - start));
    while (true) {
        if (start == end) {
            lines.push_back({ start, end });
            return;
        }
        // With running extents 10, 20, 30, 40, 50 and a line starting at unit 3, base is 30, so
        // the next unit measures 40 - 30 = 10.
        long long const base = start > first ? extents[start - first - 1] : 0;
        std::size_t fit = 0;
        while (start + fit < end && extents[start - first + fit] - base <= width)
            ++fit;
        if (fit >= end - start) {
            lines.push_back({ start, end });
            return;
        }
        // Break after the last space that fits; else inside the word, at least one character.
        std::size_t cut = 0;
        // The search starts at the unit that didn't fit, so a space may hang past the edge. For
        // "ab cd" at 10 pixels a unit and width 25, fit is 2, the space at 2 gives cut 3, and the
        // lines are "ab " and "cd".
        for (std::size_t i = fit + 1; i-- > 0;) {
            if (i < end - start && text[start + i] == u' ') {
                cut = i + 1;
                break;
            }
        }
        if (cut == 0) {
            cut = std::max<std::size_t>(fit, 1);
            // Never parts a surrogate pair: gives the whole pair to the next line, or takes both
            // halves when it comes first, so each round still advances.
            if (cut < end - start && is_low(text[start + cut]))
                cut = cut > 1 ? cut - 1 : cut + 1;
        }
        lines.push_back({ start, start + cut });
        start += cut;
    }
}

} // namespace

std::vector<EditLine> lay_out_lines(std::u16string const& text, bool multi_line, int width, MeasureText const& measure)
{
    std::vector<EditLine> lines;
    if (!multi_line) {
        lines.push_back({ 0, text.size() });
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        // A text that is empty or ends in "\r\n" yields an empty last line, where the caret can
        // stand.
        std::size_t found = text.find(u"\r\n", start);
        std::size_t end = found == std::u16string::npos ? text.size() : found;
        wrap_paragraph(text, start, end, std::max(width, 1), measure, lines);
        if (found == std::u16string::npos)
            return lines;
        start = found + 2;
    }
}

std::size_t line_of(std::vector<EditLine> const& lines, std::size_t position)
{
    // Searching from the end gives a position shared by two wrapped lines to the later one.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].start <= position)
            return i;
    }
    return 0;
}

std::size_t step_back(std::u16string const& text, std::size_t position)
{
    if (position == 0)
        return 0;
    if (position >= 2 && text[position - 2] == u'\r' && text[position - 1] == u'\n')
        return position - 2;
    if (position >= 2 && is_low(text[position - 1]) && is_high(text[position - 2]))
        return position - 2;
    return position - 1;
}

std::size_t step_forward(std::u16string const& text, std::size_t position)
{
    if (position >= text.size())
        return text.size();
    if (position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n')
        return position + 2;
    if (position + 1 < text.size() && is_high(text[position]) && is_low(text[position + 1]))
        return position + 2;
    return position + 1;
}

} // namespace device::detail
