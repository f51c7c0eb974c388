#include <toolkit/elements/line_breaking.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Partial extents of a text whose every unit is 10 wide.
std::vector<std::int32_t> tens(std::u16string_view text)
{
    std::vector<std::int32_t> extents;
    for (std::size_t i = 0; i < text.size(); ++i)
        extents.push_back(std::int32_t(10 * (i + 1)));
    return extents;
}

struct Case {
    char const* what;
    std::u16string text;
    std::int32_t width;
    std::int32_t reserve;
    std::vector<TextLine> lines;
};

TEST(LineBreaking, EdgeCases)
{
    Case const cases[] = {
        { "the blank between the lines belongs to neither", u"a bb ccc", 40, 0, { { 0, 4 }, { 5, 3 } } },
        { "a word wider than the width is cut where it stops fitting", u"abcdefgh", 35, 0,
            { { 0, 3 }, { 3, 3 }, { 6, 2 } } },
        { "a newline at the end leaves an empty line", u"ab\n", 100, 0, { { 0, 2 }, { 3, 0 } } },
        { "a newline alone gives two empty lines", u"\n", 100, 0, { { 0, 0 }, { 1, 0 } } },
        { "newlines break even when everything fits", u"a\nb\n\nc", 100, 0, { { 0, 1 }, { 2, 1 }, { 4, 0 }, { 5, 1 } } },
        { "a zero-width space allows a break", u"abc\u200Bdef", 40, 0, { { 0, 3 }, { 4, 3 } } },
        { "a reserve wider than the width leaves the first line empty", u"ab cd", 30, 50,
            { { 0, 0 }, { 0, 2 }, { 3, 2 } } },
        { "a reserve takes from the first line only", u"aa bb cc", 50, 20, { { 0, 2 }, { 3, 5 } } },
        { "the empty text is one empty line", u"", 100, 0, { { 0, 0 } } },
        { "width 0 puts every unit on a line of its own", u"abc", 0, 0, { { 0, 1 }, { 1, 1 }, { 2, 1 } } },
        { "a negative width too", u"ab", -5, 0, { { 0, 1 }, { 1, 1 } } },
        { "a surrogate pair is never cut in two", u"a\U0001F600b", 25, 0, { { 0, 1 }, { 1, 2 }, { 3, 1 } } },
        { "a pair wider than the width stays whole", u"\U0001F600\U0001F600", 15, 0, { { 0, 2 }, { 2, 2 } } },
        { "tabs and controls are break candidates", u"aa\tbb\x01" u"cc", 40, 0, { { 0, 2 }, { 3, 2 }, { 6, 2 } } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(break_lines(c.text, c.width, tens(c.text), c.reserve), c.lines);
    }
}

TEST(LineBreaking, ExtentsOfAFailedMeasureBreakNothing)
{
    // A measure that failed gives zeros, or no extents at all: every unit is 0 wide.
    EXPECT_EQ(break_lines(u"aa bb", 5, { 0, 0, 0, 0, 0 }, 0), (std::vector<TextLine> { { 0, 5 } }));
    EXPECT_EQ(break_lines(u"aa bb", 5, {}, 0), (std::vector<TextLine> { { 0, 5 } }));
    // Extents shorter than the text: the missing units weigh nothing.
    EXPECT_EQ(break_lines(u"aa bb", 25, { 10, 20, 30 }, 0), (std::vector<TextLine> { { 0, 2 }, { 3, 2 } }));
}

TEST(LineBreaking, UnevenWidths)
{
    // "iiii mm": i 2 wide, m 12, space 4. At 24 the first word and the blank fit (12), "mm" (24)
    // would make 36: it goes to the next line, where it just fits.
    std::u16string const text = u"iiii mm";
    std::vector<std::int32_t> const extents { 2, 4, 6, 8, 12, 24, 36 };
    EXPECT_EQ(break_lines(text, 24, extents, 0), (std::vector<TextLine> { { 0, 4 }, { 5, 2 } }));
    EXPECT_EQ(break_lines(text, 36, extents, 0), (std::vector<TextLine> { { 0, 7 } }));
}

} // namespace
