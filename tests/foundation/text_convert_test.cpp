#include <foundation/text/append.h>
#include <foundation/text/convert.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(TextConvert, BytesAreSignExtendedNotDecoded)
{
    char const bytes[] = { 'A', '\0', char(0x7F), char(0x80), char(0xE9), char(0xFF) };
    std::u16string wide;
    EXPECT_TRUE(to_wide(bytes, sizeof bytes, wide));
    EXPECT_EQ(wide, (std::u16string { u'A', u'\0', 0x7F, 0xFF80, 0xFFE9, 0xFFFF }));

    std::u16string assigned = u"old";
    EXPECT_EQ(assign_wide(assigned, bytes + 4, bytes + 5), bytes + 5);
    EXPECT_EQ(assigned, u"\uFFE9");
}

TEST(TextConvert, WideToTheAnsiCodePage)
{
    std::u16string const wide = u"Caf\u00E9 \u20AC";
    std::string narrow = "old";
    EXPECT_TRUE(to_narrow(wide.data(), wide.size(), narrow));
    EXPECT_EQ(narrow, "Caf\xE9 \x80");

    // A character the code page lacks becomes its default character, one byte per character.
    EXPECT_TRUE(to_narrow(u"\u0416x", 2, narrow));
    EXPECT_EQ(narrow, "?x");

    EXPECT_TRUE(to_narrow(nullptr, 0, narrow));
    EXPECT_EQ(narrow, "");
}

TEST(TextConvert, FailedConversionLeavesTheOutputAlone)
{
    device::fail("WideCharToMultiByte");
    std::string narrow = "kept";
    char16_t const text[] = u"abc";
    EXPECT_FALSE(to_narrow(text, 3, narrow));
    EXPECT_EQ(assign_narrow(narrow, text, text + 3), nullptr);
    EXPECT_EQ(narrow, "kept");
    // Nothing is appended rather than a partial or garbage text.
    std::string line = "x=";
    line << text;
    EXPECT_EQ(line, "x=");
    device::clear_failures();

    EXPECT_EQ(assign_narrow(narrow, text, text + 3), text + 3);
    EXPECT_EQ(narrow, "abc");
}

TEST(TextConvert, RangesOverTerminatedTexts)
{
    auto narrow = narrow_text_range("abc");
    EXPECT_EQ(narrow.length, 3u);
    EXPECT_EQ(std::string(narrow.begin(), narrow.end()), "abc");
    auto wide = wide_text_range(u"\u0416\u0416");
    EXPECT_EQ(wide.length, 2u);
    EXPECT_EQ(wide_text_range(nullptr).length, 0u);
    EXPECT_EQ(narrow_text_range("").length, 0u);

    std::string copy;
    char const text[] = "xyz";
    EXPECT_EQ(assign_narrow_range(copy, text, text + 2), text + 2);
    EXPECT_EQ(copy, "xy");
}

TEST(TextConvert, GenericConversions)
{
    std::u16string text;
    EXPECT_TRUE(convert("a\xE9", text));
    EXPECT_EQ(text, u"a\uFFE9");
    EXPECT_TRUE(convert(u"wide", text));
    EXPECT_EQ(text, u"wide");
    EXPECT_TRUE(convert(-12, text));
    EXPECT_EQ(text, u"-12");
    EXPECT_TRUE(convert(std::int64_t(-1234567890123), text));
    EXPECT_EQ(text, u"-1234567890123");
    EXPECT_TRUE(convert(std::u16string(u"copy"), text));
    EXPECT_EQ(text, u"copy");

    int value = 5;
    EXPECT_TRUE(convert(std::u16string(u" 42 apples"), value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(convert(std::u16string(u""), value));
    EXPECT_FALSE(convert(std::u16string(u"apples"), value));

    std::uint64_t big = 7;
    EXPECT_TRUE(convert(std::u16string(u"18446744073709551615"), big));
    EXPECT_EQ(big, UINT64_MAX);
    EXPECT_TRUE(convert(std::u16string(u"-1"), big));
    EXPECT_EQ(big, UINT64_MAX);
    big = 7;
    EXPECT_FALSE(convert(std::u16string(u"+"), big));
    EXPECT_EQ(big, 7u);
}

TEST(TextAppend, ChainsOnWideStrings)
{
    std::u16string text = u"<";
    text << u"chats=" << 12 << "; big=" << std::int64_t(-9000000000) << std::u16string(u"; \u0416") << "\xE9";
    EXPECT_EQ(text, u"<chats=12; big=-9000000000; \u0416\uFFE9");
    text << static_cast<char16_t const*>(nullptr) << static_cast<char const*>(nullptr);
    EXPECT_EQ(text.size(), 30u);
}

TEST(TextAppend, ChainsOnNarrowStrings)
{
    std::string text;
    text << -3 << u" " << 0.25 << u" caf\u00E9" << std::u16string(u"!");
    EXPECT_EQ(text, "-3 0.250000 caf\xE9!");
}

} // namespace
