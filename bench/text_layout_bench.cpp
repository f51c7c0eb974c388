// Line breaking of a 1,000-character message at 200 pixels over the partial extents of one
// measure in Tahoma, against a plain greedy breaker with the same break candidates (units below
// 33, U+200B, newline) over the same extents.
#include "bench_device.h"
#include "compare.h"

#include <toolkit/elements/line_breaking.h>
#include <toolkit/graphics/font.h>

#include <string>
#include <vector>

namespace {

constexpr std::int32_t layout_width = 200;

std::u16string message()
{
    std::u16string text;
    std::u16string const sentence = u"See you at the station at nine, the train leaves at half past.\u200BOk?\n";
    while (text.size() < 1000)
        text += sentence;
    text.resize(1000);
    return text;
}

struct Measured {
    std::u16string text;
    std::vector<std::int32_t> extents;
};

// Measured on the run's phone.
Measured measured()
{
    bench::BenchPhone const phone;
    Measured out { message(), {} };
    get_font(FontDesc(u"Tahoma", 10, 1)).measure(out.text, &out.extents);
    return out;
}

void ours(benchmark::State& state)
{
    Measured const m = measured();
    for (auto _ : state) {
        std::vector<TextLine> lines = break_lines(m.text, layout_width, m.extents, 0);
        benchmark::DoNotOptimize(lines.data());
    }
}

// The breaker a plain program would write: keep the last candidate, break there when the line
// overflows, else cut at the unit that does not fit.
std::vector<TextLine> greedy(std::u16string const& text, std::int32_t width, std::vector<std::int32_t> const& extents)
{
    std::vector<TextLine> lines;
    std::int32_t const n = std::int32_t(text.size());
    std::int32_t start = 0;
    std::int32_t last_break = -1;
    auto before = [&](std::int32_t k) { return k <= 0 ? 0 : extents[std::size_t(k - 1)]; };
    for (std::int32_t j = 0; j < n; ++j) {
        char16_t const c = text[std::size_t(j)];
        if (c == u'\n') {
            lines.push_back({ start, j - start });
            start = j + 1;
            last_break = -1;
            continue;
        }
        if (c < 33 || c == u'\u200B')
            last_break = j;
        if (extents[std::size_t(j)] - before(start) <= width)
            continue;
        if (last_break > start) {
            lines.push_back({ start, last_break - start });
            start = last_break + 1;
            last_break = -1;
        } else if (j > start) {
            lines.push_back({ start, j - start });
            start = j;
        }
    }
    lines.push_back({ start, n - start });
    return lines;
}

void reference(benchmark::State& state)
{
    Measured const m = measured();
    for (auto _ : state) {
        std::vector<TextLine> lines = greedy(m.text, layout_width, m.extents);
        benchmark::DoNotOptimize(lines.data());
    }
}

bench::Comparison const text_layout("text_layout", ours, reference);

} // namespace
