#include <foundation/text/number.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// Where a parser stopped, as an offset into its text; -1 for a failure.
template<typename Parser, typename Value>
long parse_offset(Parser parser, std::u16string const& text, Value& out)
{
    char16_t const* first = text.data();
    char16_t const* end = parser(first, first + text.size(), out);
    return end ? end - first : -1;
}

TEST(NumberFormat, IntegersAsDecimalText)
{
    EXPECT_EQ(format_int(0), u"0");
    EXPECT_EQ(format_int(-7), u"-7");
    EXPECT_EQ(format_int(INT_MAX), u"2147483647");
    EXPECT_EQ(format_int(INT_MIN), u"-2147483648");
    EXPECT_EQ(format_int_narrow(INT_MIN), "-2147483648");

    EXPECT_EQ(format_int64(0), u"0");
    EXPECT_EQ(format_int64(-1234567890123), u"-1234567890123");
    EXPECT_EQ(format_int64(INT64_MAX), u"9223372036854775807");
    EXPECT_EQ(format_int64(INT64_MIN), u"-9223372036854775808");
}

TEST(NumberFormat, DoublesWithSixDecimals)
{
    struct Case {
        double value;
        char16_t const* text;
    } const cases[] = {
        { 0.5, u"0.500000" },
        { 0.001, u"0.001000" },
        { -2.25, u"-2.250000" },
        { 0.0000005, u"0.000000" }, // rounds to even, as printf does
        { 0.0000015, u"0.000002" },
        { 1e20, u"100000000000000000000.000000" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_double(c.value), c.text) << c.value;
}

TEST(NumberFormat, HugeDoublesAreWrittenInFull)
{
    std::string const text = format_double_narrow(-DBL_MAX);
    // "-" + 309 digits + "." + 6 decimals.
    ASSERT_EQ(text.size(), 317u);
    EXPECT_EQ(text.substr(0, 6), "-17976");
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

TEST(NumberParse, IntegersStopAfterTheLastDigit)
{
    struct Case {
        char16_t const* text;
        long offset;
        int value;
    } const cases[] = {
        { u"  -42x", 5, -42 },
        { u"+17", 3, 17 },
        { u"\u00A0\u3000 9", 4, 9 },
        { u"007", 3, 7 },
        { u"2147483647", 10, INT_MAX },
        { u"-2147483648", 11, INT_MIN },
        { u"2147483648", 10, INT_MIN }, // wraps, no overflow trap
        { u"4294967297", 10, 1 },
        { u"99999999999999999999", 20, 1661992959 }, // 10^20 - 1 modulo 2^32
    };
    for (auto const& c : cases) {
        int value = 123;
        EXPECT_EQ(parse_offset(parse_int, c.text, value), c.offset) << c.value;
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberParse, IntegerFailures)
{
    // The parse fails; whether out was written depends on how far it got.
    struct Case {
        char16_t const* text;
        int value_after;
    } const cases[] = {
        { u"", 123 },
        { u"   ", 123 },
        { u"+", 123 },
        { u"  -", 123 },
        { u"abc", 0 },
        { u"-x", 0 },
        { u"- 5", 0 },
        { u"\u0663", 0 },  // an Arabic-Indic digit is not a digit here
        { u"\uFF15", 0 },  // nor is a full-width one
        { u"\u200B5", 0 }, // a zero-width space is not a space
    };
    for (auto const& c : cases) {
        int value = 123;
        EXPECT_EQ(parse_offset(parse_int, c.text, value), -1);
        EXPECT_EQ(value, c.value_after);
    }
}

TEST(NumberParse, SixtyFourBitIntegers)
{
    std::int64_t value = 0;
    EXPECT_EQ(parse_offset(parse_int64, u"-9223372036854775808", value), 20);
    EXPECT_EQ(value, INT64_MIN);
    EXPECT_EQ(parse_offset(parse_int64, u" 1234567890123;", value), 14);
    EXPECT_EQ(value, 1234567890123);
    EXPECT_EQ(parse_offset(parse_int64, u"18446744073709551617", value), 20);
    EXPECT_EQ(value, 1);
    std::u16string const text = u"12";
    EXPECT_EQ(parse_into_int64(value, text.data(), text.data() + 2), text.data() + 2);
    EXPECT_EQ(value, 12);
}

TEST(NumberParse, Doubles)
{
    struct Case {
        char16_t const* text;
        long offset;
        double value;
    } const cases[] = {
        { u"1.25e2", 6, 125.0 },
        { u"-.5", 3, -0.5 },
        { u".5", 2, 0.5 },
        { u"5.", 2, 5.0 },
        { u"5.x", 2, 5.0 },
        { u"  +2.5E+1x", 9, 25.0 },
        { u"1e-2", 4, 0.01 },
        { u"12", 2, 12.0 },
    };
    for (auto const& c : cases) {
        double value = -1.0;
        EXPECT_EQ(parse_offset(parse_double, c.text, value), c.offset) << c.value;
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(NumberParse, DoubleFailures)
{
    for (char16_t const* text : { u"", u"+", u"3e", u"3ex", u".", u"e5", u"-", u"x1" }) {
        double value = -1.0;
        EXPECT_EQ(parse_offset(parse_double, text, value), -1);
    }
    // An empty text leaves out as it was, so a caller's default stands.
    double value = -1.0;
    char16_t const* empty = u"";
    EXPECT_EQ(parse_into_double(value, empty, empty), nullptr);
    EXPECT_EQ(value, -1.0);
}

TEST(NumberParse, ExponentScales)
{
    EXPECT_DOUBLE_EQ(pow10_scale(1.5, 3), 1500.0);
    EXPECT_DOUBLE_EQ(pow10_scale(1.5, -1), 0.15);
    EXPECT_EQ(pow10_scale(2.0, 0), 2.0);
}

TEST(NumberText, SpacesAreTheUnicodeWhiteSpace)
{
    // Every UTF-16 unit against the White_Space ranges as Unicode lists them: nothing else in the
    // whole range counts (no zero-width space, no byte-order mark, no control but tab to CR).
    struct Range {
        char16_t first, last;
    } const white_space[] = { { 0x0009, 0x000D }, { 0x0020, 0x0020 }, { 0x0085, 0x0085 }, { 0x00A0, 0x00A0 },
        { 0x1680, 0x1680 }, { 0x2000, 0x200A }, { 0x2028, 0x2029 }, { 0x202F, 0x202F }, { 0x205F, 0x205F },
        { 0x3000, 0x3000 } };
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        auto const c = static_cast<char16_t>(unit);
        bool const listed = std::any_of(std::begin(white_space), std::end(white_space),
            [c](Range const& r) { return c >= r.first && c <= r.last; });
        ASSERT_EQ(is_space(c), listed) << std::hex << unit;
    }
    // Parsing skips them as spaces.
    int value = 0;
    std::u16string const text = u"\u3000\u2005\u00A0-42";
    EXPECT_EQ(parse_int(text.data(), text.data() + text.size(), value), text.data() + text.size());
    EXPECT_EQ(value, -42);
    EXPECT_TRUE(is_digit(u'0') && is_digit(u'9'));
    EXPECT_FALSE(is_digit(u'/') || is_digit(u':') || is_digit(u'\u0660'));
}

TEST(NumberText, TokensEndAtTheFirstSpace)
{
    std::u16string const text = u"ab\tcd";
    std::u16string token = u"old";
    char16_t const* first = text.data();
    char16_t const* last = first + text.size();

    EXPECT_EQ(read_token(token, first, last), first + 2);
    EXPECT_EQ(token, u"ab");
    // No spaces are skipped before the token.
    EXPECT_EQ(read_token(token, first + 2, last), first + 2);
    EXPECT_EQ(token, u"");
    EXPECT_EQ(read_token(token, skip_spaces(first + 2, last), last), last);
    EXPECT_EQ(token, u"cd");
}

} // namespace
