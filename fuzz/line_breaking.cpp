// Random UTF-16 (controls, newlines, zero-width spaces, lone and paired surrogates) over random
// partial extents, broken at widths and reserves of any sign: the breaker ends, and its lines are
// in order, inside the text, never overlapping, never holding a newline, and never part a
// surrogate pair that a cut could have kept whole.
#include "fuzz_input.h"

#include <toolkit/elements/line_breaking.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

char16_t unit_of(std::uint8_t kind, std::uint8_t extra)
{
    switch (kind % 8) {
    case 0:
        return char16_t(extra % 33); // a control character or the blank
    case 1:
        return u'\n';
    case 2:
        return u'\u200B';
    case 3:
        return char16_t(0xD800 + extra); // a high surrogate
    case 4:
        return char16_t(0xDC00 + extra); // a low surrogate
    case 5:
        return char16_t(0xFFF0 + extra % 16);
    default:
        return char16_t(u'a' + extra % 26);
    }
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzz::Input in(data, size);
    // Mostly small widths around 0, sometimes any value at all.
    std::int32_t const width = in.next_int(128, -16);
    std::int32_t const reserve = in.next_int(128, -16);
    std::uint8_t const shorten = in.next_byte();
    std::u16string text;
    std::vector<std::int32_t> extents;
    std::int64_t total = 0;
    while (!in.empty() && text.size() < 4096) {
        std::uint8_t const kind = in.next_byte();
        text += unit_of(kind, in.next_byte());
        // Usually growing by 0 to 15; now and then falling back.
        std::uint8_t const step = in.next_byte();
        total += (step & 0x80) ? -(step & 0x7F) : (step & 0x0F);
        extents.push_back(std::int32_t(total));
    }
    // Sometimes fewer extents than units, as a failed measure can give.
    if (shorten & 1)
        extents.resize(extents.size() / 2);

    std::vector<TextLine> const lines = break_lines(text, width, extents, reserve);
    check(!lines.empty());
    std::int64_t const n = std::int64_t(text.size());
    std::int64_t end_of_previous = 0;
    for (TextLine const& line : lines) {
        check(line.start >= 0 && line.length >= 0);
        check(line.start >= end_of_previous);
        check(std::int64_t(line.start) + line.length <= n);
        for (std::int32_t i = line.start; i < line.start + line.length; ++i)
            check(text[std::size_t(i)] != u'\n');
        end_of_previous = std::int64_t(line.start) + line.length;
    }
    // A line that ends where the next begins was cut inside a word: never between the halves of
    // a pair, unless the pair opened the line (then it stays whole).
    for (std::size_t k = 1; k < lines.size(); ++k) {
        std::int32_t const cut = lines[k].start;
        if (cut != lines[k - 1].start + lines[k - 1].length || cut == 0 || cut >= n)
            continue;
        bool const high_before = text[std::size_t(cut - 1)] >= 0xD800 && text[std::size_t(cut - 1)] <= 0xDBFF;
        bool const low_after = text[std::size_t(cut)] >= 0xDC00 && text[std::size_t(cut)] <= 0xDFFF;
        check(!(high_before && low_after));
    }
    return 0;
}
