// The tokenizer: one pass over the text with three scanners (link words, phone numbers, smiley
// codes), each with its own start marker; position n is an imagined line feed that closes
// whatever is open. The spans found are then completed with plain text. Spans are ints: a text
// longer than INT32_MAX units is cut there.
#include <toolkit/rich/rich_text_element.h>

#include <toolkit/rich/link_words.h>
#include <toolkit/rich/smiley_set.h>

#include <foundation/text/phone_text.h>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The character classes of the ASCII range, built on first use.
struct CharClasses {
    std::array<bool, 128> separator {};
    std::array<bool, 128> punctuation {};

    CharClasses()
    {
        for (char16_t c : std::u16string_view(u" ,;()<>[]{}\"'\\\n\t")) {
            separator[c] = true;
            punctuation[c] = true;
        }
        for (char16_t c : std::u16string_view(u".?!:-+"))
            punctuation[c] = true;
    }
};

CharClasses const& classes()
{
    static CharClasses const table;
    return table;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

class Scanner {
public:
    Scanner(std::u16string_view text, SmileySet const& smileys)
        : m_classes(classes())
        , m_text(text)
        , m_smileys(smileys)
        , m_n(std::min<std::size_t>(text.size(), INT32_MAX))
    {
    }

    std::vector<TextSpan> run()
    {
        for (std::size_t i = 0; i <= m_n; ++i) {
            char16_t const c = i < m_n ? m_text[i] : u'\n';
            scan_link(i, c);
            scan_number(i, c);
            scan_smiley(i);
        }
        return complete();
    }

private:
    bool is_punctuation(char16_t c) const { return c < 128 && m_classes.punctuation[c]; }
    bool is_word_break(char16_t c) const { return c < 0x20 || c > u'z' || m_classes.separator[c]; }

    void record(std::size_t start, std::size_t length, std::int32_t kind, std::int32_t smiley)
    {
        m_found.push_back({ std::int32_t(start), std::int32_t(length), kind, smiley });
    }

    void scan_link(std::size_t i, char16_t c)
    {
        if (i < m_a)
            return;
        if (is_word_break(c)) {
            if (is_link_word(m_text, m_a, i - m_a))
                record(m_a, i - m_a, span_link, -1);
            m_a = i + 1;
        } else if (is_punctuation(c) && i == m_a) {
            m_a = i + 1;
        }
    }

    // The following code unit is looked at only while i < n - 1.
    bool next_is(std::size_t i, bool (*test)(char16_t)) const { return i + 1 < m_n && test(m_text[i + 1]); }

    bool is_number_char(std::size_t i, char16_t c) const
    {
        if (i >= m_n)
            return false;
        if (is_digit(c) || c == u'(')
            return true;
        if (c == u')')
            return i > m_b;
        if (c == u'+')
            return next_is(i, is_digit);
        if (c == u' ' || c == u'-')
            return i > m_b && next_is(i, [](char16_t u) { return is_digit(u) || u == u'(' || u == u')'; });
        return false;
    }

    void scan_number(std::size_t i, char16_t c)
    {
        if (i < m_b)
            return;
        bool const number_char = is_number_char(i, c);
        if (m_armed) {
            if (number_char)
                return;
            if (i > m_b && is_punctuation(c) && is_plausible_number(std::u16string(m_text.substr(m_b, i - m_b))))
                record(m_b, i - m_b, span_link, -1);
            m_armed = false;
            m_b = i + 1;
        } else if (is_punctuation(c)) {
            m_armed = true;
            m_b = number_char ? i : i + 1;
        } else {
            m_b = i + 1;
        }
    }

    void scan_smiley(std::size_t i)
    {
        if (i < m_m)
            return;
        int const index = m_smileys.match(m_text, i);
        if (index < 0)
            return;
        std::size_t const length = m_smileys.smileys()[std::size_t(index)].code().size();
        record(i, length, span_smiley, index);
        m_m = m_a = m_b = i + length;
    }

    // Sorted by start, the longer first at equal starts; a span overlapping one kept before it
    // is dropped, so no text is repeated. The gaps become plain spans.
    std::vector<TextSpan> complete()
    {
        std::stable_sort(m_found.begin(), m_found.end(), [](TextSpan const& l, TextSpan const& r) {
            return l.start != r.start ? l.start < r.start : l.length > r.length;
        });
        std::vector<TextSpan> spans;
        std::int32_t c = 0;
        for (TextSpan const& span : m_found) {
            if (span.start < c)
                continue;
            if (span.start > c)
                spans.push_back({ c, span.start - c, span_plain, -1 });
            spans.push_back(span);
            c = span.start + span.length;
        }
        if (std::size_t(c) < m_n)
            spans.push_back({ c, std::int32_t(m_n) - c, span_plain, -1 });
        return spans;
    }

    CharClasses const& m_classes;
    std::u16string_view m_text;
    SmileySet const& m_smileys;
    std::size_t m_n;
    std::size_t m_a { 0 };
    std::size_t m_b { 0 };
    std::size_t m_m { 0 };
    bool m_armed { true };
    std::vector<TextSpan> m_found;
};

} // namespace

std::vector<TextSpan> RichTextElement::tokenize(std::u16string_view text, SmileySet const& smileys)
{
    return Scanner(text, smileys).run();
}
