#include <device/text.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string narrow(UINT code_page, std::u16string const& wide, BOOL* used_default = nullptr)
{
    int needed = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, used_default);
    std::string out(static_cast<std::size_t>(needed), '\0');
    int written = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), needed, nullptr, used_default);
    EXPECT_EQ(written, needed);
    return out;
}

std::u16string widen(UINT code_page, std::string const& bytes)
{
    int needed = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    EXPECT_EQ(MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), needed), needed);
    return out;
}

TEST(CodePages, Windows1252MapsItsHighRangeBothWays)
{
    struct Case {
        char16_t wide;
        unsigned char byte;
    } const cases[] = { { u'€', 0x80 }, { u'Š', 0x8A }, { u'Ÿ', 0x9F }, { u'™', 0x99 }, { u'é', 0xE9 }, { u'ÿ', 0xFF },
        { u'\x0081', 0x81 } };
    for (auto const& c : cases) {
        BOOL used_default = TRUE;
        EXPECT_EQ(narrow(CP_ACP, std::u16string(1, c.wide), &used_default), std::string(1, static_cast<char>(c.byte)));
        EXPECT_FALSE(used_default);
        EXPECT_EQ(widen(CP_ACP, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.wide));
    }
}

TEST(CodePages, UnmappableCharactersBecomeTheDefaultCharacter)
{
    BOOL used_default = FALSE;
    // Cyrillic, and a character outside the BMP (one default character for the pair).
    EXPECT_EQ(narrow(CP_ACP, u"a\u0416b\U0001F600c", &used_default), "a?b?c");
    EXPECT_TRUE(used_default);

    char out[4] {};
    char const star = '*';
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0416", 1, out, 4, &star, nullptr), 1);
    EXPECT_EQ(out[0], '*');
}

TEST(CodePages, Utf8RoundTripsAndReplacesMalformedInput)
{
    std::u16string text = u"Grüße \u20AC \U0001F600";
    EXPECT_EQ(narrow(CP_UTF8, text), "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(widen(CP_UTF8, narrow(CP_UTF8, text)), text);

    struct Case {
        const char* bytes;
        std::u16string wide;
    } const malformed[] = {
        { "a\x80z", u"a\uFFFDz" },        // stray continuation
        { "a\xC0\xAFz", u"a\uFFFD\uFFFDz" }, // overlong lead
        { "a\xE2\x82z", u"a\uFFFDz" },    // truncated sequence
        { "a\xED\xA0\x80z", u"a\uFFFD\uFFFD\uFFFDz" }, // encoded surrogate
        { "a\xF4\x90\x80\x80z", u"a\uFFFD\uFFFD\uFFFD\uFFFDz" }, // above U+10FFFF
    };
    for (auto const& c : malformed)
        EXPECT_EQ(widen(CP_UTF8, c.bytes), c.wide) << c.bytes;
    // A lone surrogate is not copied into UTF-8.
    EXPECT_EQ(narrow(CP_UTF8, std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(CodePages, CountsAndBufferLimits)
{
    // -1 includes the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", -1, nullptr, 0), 2);

    char small[2] {};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char16_t wide_small[1] {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 2, wide_small, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // UTF-8 has no default character: asking for one is an error, as on the platform.
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LetterCase, SimpleMappingAcrossScripts)
{
    struct Case {
        std::u16string upper;
        std::u16string lower;
    } const cases[] = {
        { u"HELLO, WORLD 123", u"hello, world 123" },
        { u"ÀÉÎÕÜÝÞ", u"àéîõüýþ" },
        { u"ĀĂĄĆŁŃŒŠŸŽ", u"āăąćłńœšÿž" },
        { u"ΑΒΓΔΆΈΏΣ", u"αβγδάέώσ" },
        { u"АБВЖЯЁЂЏ", u"абвжяёђџ" },
        { u"ＡＺ", u"ａｚ" },
    };
    for (auto const& c : cases) {
        auto text = c.upper;
        EXPECT_EQ(CharLowerBuffW(text.data(), static_cast<DWORD>(text.size())), text.size());
        EXPECT_EQ(text, c.lower);
        EXPECT_EQ(CharUpperBuffW(text.data(), static_cast<DWORD>(text.size())), text.size());
        EXPECT_EQ(text, c.upper);
    }
}

TEST(LetterCase, IrregularLettersAndTheLengthLimit)
{
    // ß and the multiplication sign have no simple partner; final sigma and micro upper-case.
    std::u16string text = u"ß×ςµı";
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    EXPECT_EQ(text, u"ß×ΣΜI");

    std::u16string partly = u"ABCD";
    CharLowerBuffW(partly.data(), 2);
    EXPECT_EQ(partly, u"abCD");
}

} // namespace
