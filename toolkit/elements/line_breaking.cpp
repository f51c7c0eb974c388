#include <toolkit/elements/line_breaking.h>

#include <algorithm>
#include <limits>

namespace {

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The breaker proper, over extents that cover the whole text. Widths are summed in 64 bits.
// Each pass takes one break candidate (-1 before the text) and the word after it up to the next
// candidate; a unit overflows the line when its extent passes the line's limit (the extent
// before the line's start, plus the width, less the reserve on the first line).
class Breaker {
public:
    Breaker(std::u16string_view text, std::int32_t width, std::int32_t const* extents, std::int32_t reserve)
        : m_text(text)
        , m_n(std::int32_t(text.size()))
        , m_width(width)
        , m_extents(extents)
        , m_reserve(reserve)
    {
    }

    std::vector<TextLine> run()
    {
        m_lines.push_back({ 0, 0 });
        set_limit();
        std::int32_t candidate = -1;
        for (;;) {
            // The next candidate, found only when a unit overflows (about once a line).
            m_next = -1;
            if (candidate >= 0) {
                if (m_text[std::size_t(candidate)] == u'\n')
                    end_line(candidate, candidate + 1);
                else if (m_extents[candidate] > m_limit)
                    overflow(candidate, candidate);
            }
            std::int32_t j = candidate + 1;
            for (; j < m_n && !is_break_candidate(m_text[std::size_t(j)]); ++j) {
                if (m_extents[j] > m_limit)
                    overflow(j, candidate);
            }
            if (j >= m_n)
                break;
            candidate = j;
        }
        if (m_start != m_n)
            m_lines.back().length = m_n - m_start;
        return std::move(m_lines);
    }

private:
    // The width after unit k, 0 before the text.
    std::int64_t after(std::int32_t k) const { return k < 0 ? 0 : m_extents[k]; }
    std::int64_t reserve() const { return m_lines.size() == 1 ? m_reserve : 0; }

    void set_limit() { m_limit = after(m_start - 1) + m_width - reserve(); }

    void end_line(std::int32_t end, std::int32_t next_start)
    {
        m_lines.back().length = end - m_start;
        m_start = next_start;
        m_lines.push_back({ next_start, 0 });
        set_limit();
    }

    // Unit j, in the pass of the candidate, does not fit on the current line.
    void overflow(std::int32_t j, std::int32_t candidate)
    {
        if (m_next < 0) {
            m_next = candidate + 1;
            while (m_next < m_n && !is_break_candidate(m_text[std::size_t(m_next)]))
                ++m_next;
        }
        std::int64_t const e = reserve();
        std::int64_t const word = after(m_next - 1) - after(candidate);
        if (word <= m_width) {
            std::int32_t const k = std::max(candidate, m_start);
            if (k > m_start || e != 0)
                end_line(k, candidate + 1);
            return;
        }
        // The word fits on no line: cut it here, before a surrogate pair rather than inside it.
        std::int32_t cut = j;
        if (j > m_start && is_low_surrogate(m_text[std::size_t(j)]) && is_high_surrogate(m_text[std::size_t(j - 1)]))
            cut = j - 1;
        if (cut > m_start || e != 0)
            end_line(cut, cut);
    }

    std::u16string_view m_text;
    std::int32_t m_n;
    std::int64_t m_width;
    std::int32_t const* m_extents;
    std::int64_t m_reserve;
    std::vector<TextLine> m_lines;
    std::int32_t m_start { 0 };
    std::int64_t m_limit { 0 };
    std::int32_t m_next { -1 };
};

} // namespace

std::vector<TextLine> break_lines(std::u16string_view text, std::int32_t width,
    std::vector<std::int32_t> const& partial_extents, std::int32_t reserve)
{
    text = text.substr(0, std::size_t(std::numeric_limits<std::int32_t>::max()));
    if (partial_extents.size() >= text.size())
        return Breaker(text, width, partial_extents.data(), reserve).run();
    std::vector<std::int32_t> padded(partial_extents);
    padded.resize(text.size(), partial_extents.empty() ? 0 : partial_extents.back());
    return Breaker(text, width, padded.data(), reserve).run();
}
