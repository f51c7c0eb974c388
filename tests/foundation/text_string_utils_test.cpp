#include <foundation/text/phone_text.h>
#include <foundation/text/string_utils.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::u16string>;

TEST(StringUtils, LetterCaseOverTheWholeText)
{
    EXPECT_EQ(to_lower(u"SmartPhone \u0416\u00C9"), u"smartphone \u0436\u00E9");
    EXPECT_EQ(to_upper(u"abc \u0436\u00E9 1"), u"ABC \u0416\u00C9 1");
    // Embedded zeros do not end the text.
    EXPECT_EQ(to_upper(std::u16string(u"a\0b", 3)), std::u16string(u"A\0B", 3));
    EXPECT_EQ(to_lower(u""), u"");
}

TEST(StringUtils, Prefixes)
{
    EXPECT_TRUE(starts_with(u"HKEY_USERS\\x", u"HKEY_USERS"));
    EXPECT_TRUE(starts_with(u"abc", u""));
    EXPECT_FALSE(starts_with(u"HKEY", u"HKEY_USERS"));
    EXPECT_FALSE(starts_with(u"hkey_users", u"HKEY_USERS"));

    std::u16string rest = u"untouched";
    EXPECT_FALSE(strip_prefix(u"open:x", u"message:", rest));
    EXPECT_EQ(rest, u"untouched");
    EXPECT_TRUE(strip_prefix(u"open:x", u"open:", rest));
    EXPECT_EQ(rest, u"x");
    EXPECT_TRUE(strip_prefix(u"open:", u"open:", rest));
    EXPECT_EQ(rest, u"");
}

TEST(StringUtils, ReplaceAll)
{
    struct Case {
        char16_t const* text;
        char16_t const* what;
        char16_t const* with;
        char16_t const* result;
    } const cases[] = {
        { u"aaa", u"a", u"aa", u"aaaaaa" }, // inserted text is not searched again
        { u"a-b-c", u"-", u"", u"abc" },
        { u"abab", u"ab", u"b", u"bb" },
        { u"aaaa", u"aa", u"x", u"xx" },    // left to right, without overlaps
        { u"abc", u"", u"x", u"abc" },      // an empty what changes nothing
        { u"abc", u"abcd", u"x", u"abc" },
        { u"", u"a", u"b", u"" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(replace_all(c.text, c.what, c.with), c.result);
}

TEST(StringUtils, RemoveChars)
{
    EXPECT_EQ(remove_chars(u"+7 (921) <555>-\"12\"-'34'", u" -()<>\"'"), u"+79215551234");
    EXPECT_EQ(remove_chars(u"a\r\nb\r", u"\r"), u"a\nb");
    EXPECT_EQ(remove_chars(u"abc", u""), u"abc");
}

TEST(StringUtils, SplitOnce)
{
    std::u16string before = u"b", after = u"a";
    EXPECT_FALSE(split_once(u"", u":", before, after));
    EXPECT_EQ(before, u"b");
    EXPECT_EQ(after, u"a");

    EXPECT_TRUE(split_once(u"open:a:b", u":", before, after));
    EXPECT_EQ(before, u"open");
    EXPECT_EQ(after, u"a:b");
    EXPECT_TRUE(split_once(u"message", u":", before, after));
    EXPECT_EQ(before, u"message");
    EXPECT_EQ(after, u"");
    EXPECT_TRUE(split_once(u"a::b", u"::", before, after));
    EXPECT_EQ(before, u"a");
    EXPECT_EQ(after, u"b");
}

TEST(StringUtils, SplitKeepsEmptyPieces)
{
    struct Case {
        char16_t const* text;
        char16_t const* separator;
        Pieces pieces;
    } const cases[] = {
        { u"a,,b", u",", { u"a", u"", u"b" } },
        { u"", u",", { u"" } },
        { u",", u",", { u"", u"" } },
        { u":) :-)", u" ", { u":)", u":-)" } },
        { u"a--b--", u"--", { u"a", u"b", u"" } },
        { u"abc", u"", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(split(c.text, c.separator), c.pieces);
}

TEST(PhoneText, PlausibleNumbers)
{
    struct Case {
        char16_t const* text;
        bool plausible;
    } const cases[] = {
        { u"2008", false }, { u"2099", false }, { u"1234", true }, { u"20081", true }, { u"208", true },
        { u"112", true },   { u"12", false },   { u"+7 (12)", true }, { u"a1b2c", false }, { u"", false },
        { u"\u0661\u0662\u0663", false }, // only '0' to '9' count as digits
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_plausible_number(c.text), c.plausible);
}

TEST(PhoneText, LastDigits)
{
    EXPECT_EQ(last_digits(u"+7 (921) 555-12-34", 7), u"5551234");
    EXPECT_EQ(last_digits(u"+7 (921) 555-12-34", 100), u"79215551234");
    EXPECT_EQ(last_digits(u"no digits", 3), u"");
    EXPECT_EQ(last_digits(u"123", 0), u"");
}

} // namespace
