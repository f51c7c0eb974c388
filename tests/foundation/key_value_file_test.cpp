#include <foundation/kv/key_value_file.h>

#include "support/test_device.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using Table = KeyValueFile::Table;

Table parsed(std::u16string const& text)
{
    Table table;
    parse_key_values(text, table);
    return table;
}

TEST(KeyValueParse, LineGrammar)
{
    struct Case {
        std::u16string text;
        Table table;
    } const cases[] = {
        { u"Title=Hello World", { { u"Title", u"Hello World" } } },
        { u"Title = Hello", { { u"Title", u"= Hello" } } }, // the blank makes "=" part of the value
        { u"Title Hello", { { u"Title", u"Hello" } } },
        { u"  Title\t \tHello", { { u"Title", u"Hello" } } },
        { u"Title=", { { u"Title", u"" } } },
        { u"Title", { { u"Title", u"" } } },
        { u"Title\nNext", { { u"Title", u"" }, { u"Next", u"" } } },
        { u"a=b=c", { { u"a", u"b=c" } } },
        { u"=orphan\nb=1", { { u"b", u"1" } } },
        { u";note=x", { { u";note", u"x" } } },
        { u"k=v  \r\nz=1\r\n", { { u"k", u"v  " }, { u"z", u"1" } } },
        { u"a=1\rb=2\n\n\nc=3", { { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" } } },
        { u"Title=A\nTitle=B", { { u"Title", u"B" } } },
        { u"Hi=\u041F\u0440\u0438\u0432\u0435\u0442", { { u"Hi", u"\u041F\u0440\u0438\u0432\u0435\u0442" } } },
        { u"", {} },
        { u" \r\n\t\r\n\u3000\n", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parsed(c.text), c.table) << std::string(c.text.begin(), c.text.end());
}

TEST(KeyValueParse, AddsToWhatTheTableHolds)
{
    Table table { { u"a", u"1" }, { u"b", u"2" } };
    parse_key_values(u"b=3\nc=4", table);
    EXPECT_EQ(table, (Table { { u"a", u"1" }, { u"b", u"3" }, { u"c", u"4" } }));
}

TEST(KeyValueParse, KeysOrderByCodeUnits)
{
    Table const table = parsed(u"b=1\nB=2\n\u0416=3\na=4");
    std::u16string order;
    for (auto const& entry : table)
        order += entry.first;
    EXPECT_EQ(order, u"Bab\u0416");
}

class KeyValueFileTest : public test::DeviceTest {
protected:
    void put(std::u16string const& path, std::string const& bytes) const
    {
        std::ofstream(device.host(path), std::ios::binary) << bytes;
    }

    // UTF-16LE bytes of an ASCII or BMP text.
    static std::string utf16le(std::u16string const& text)
    {
        std::string bytes;
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
};

TEST_F(KeyValueFileTest, Utf16FileWithTheMark)
{
    put(u"/Temp/russian.lng", "\xFF\xFE" + utf16le(u"Hi=\u041F\u0440\u0438\u0432\u0435\u0442\r\nBye=\u041F\u043E\u043A\u0430\r\n"));
    KeyValueFile file(u"/Temp/russian.lng");
    EXPECT_EQ(file.translate(u"Hi"), u"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(file.translate(u"Bye"), u"\u041F\u043E\u043A\u0430");
    EXPECT_EQ(file.file_name(), u"/Temp/russian.lng");
}

TEST_F(KeyValueFileTest, EightBitFileIsWidenedByteByByte)
{
    // The UTF-8 bytes of "Привет" become units of the U+FF80 range, not Cyrillic.
    put(u"/Temp/utf8.lng", "Hi=\xD0\x9F\xD1\x80\n");
    KeyValueFile file(u"/Temp/utf8.lng");
    EXPECT_EQ(file.translate(u"Hi"), u"\uFFD0\uFF9F\uFFD1\uFF80");
}

TEST_F(KeyValueFileTest, Utf16WithoutTheMarkMatchesNoKey)
{
    put(u"/Temp/nomark.lng", utf16le(u"Hi=there\r\n"));
    KeyValueFile file(u"/Temp/nomark.lng");
    EXPECT_EQ(file.translate(u"Hi"), u"Hi");
    // Read byte by byte, each zero byte a unit of its own: the key keeps its zeros, and the
    // zero between CR and LF is a line of its own without a value.
    using namespace std::string_literals;
    KeyValueFile::Table const expected {
        { u"H\0i\0"s, u"\0t\0h\0e\0r\0e\0"s },
        { u"\0"s, u""s },
    };
    EXPECT_EQ(file.table(), expected);
}

TEST_F(KeyValueFileTest, TranslateFallsBackToTheKeyOrTheDefault)
{
    put(u"/Temp/en.lng", "DeleteChat=Delete chat\n");
    KeyValueFile file(u"/Temp/en.lng");
    EXPECT_EQ(file.translate(u"DeleteChat"), u"Delete chat");
    EXPECT_EQ(file.translate(u"MessagesSaved"), u"MessagesSaved");
    EXPECT_EQ(file.translate_or(u"MessagesSaved", u"Saved"), u"Saved");
    EXPECT_EQ(file.translate_or(u"DeleteChat", u"Saved"), u"Delete chat");
}

TEST_F(KeyValueFileTest, EmptyAndMissingFiles)
{
    put(u"/Temp/empty.lng", "");
    put(u"/Temp/blank.lng", "\r\n  \r\n");
    KeyValueFile file;
    EXPECT_TRUE(file.parse_file(u"/Temp/empty.lng"));
    EXPECT_TRUE(file.parse_file(u"/Temp/blank.lng"));
    EXPECT_TRUE(file.table().empty());
    EXPECT_FALSE(file.parse_file(u"/Temp/missing.lng"));

    KeyValueFile missing(u"/Temp/missing.lng");
    EXPECT_TRUE(missing.table().empty());
    EXPECT_EQ(missing.translate(u"Any"), u"Any");
}

TEST_F(KeyValueFileTest, ReloadReplacesTheTableOrKeepsTheOld)
{
    put(u"/Temp/en.lng", "Title=English\nOnlyEnglish=1\n");
    put(u"/Temp/de.lng", "Title=Deutsch\n");
    KeyValueFile file(u"/Temp/en.lng");

    EXPECT_FALSE(file.reload(u"/Temp/fr.lng"));
    EXPECT_EQ(file.translate(u"Title"), u"English");
    EXPECT_EQ(file.file_name(), u"/Temp/en.lng");

    EXPECT_TRUE(file.reload(u"/Temp/de.lng"));
    EXPECT_EQ(file.translate(u"Title"), u"Deutsch");
    EXPECT_EQ(file.translate(u"OnlyEnglish"), u"OnlyEnglish");
    EXPECT_EQ(file.file_name(), u"/Temp/de.lng");
}

TEST_F(KeyValueFileTest, ShortReadIsAFailure)
{
    put(u"/Temp/en.lng", "Title=English\n");
    put(u"/Temp/de.lng", "Title=Deutsch\n");
    KeyValueFile file(u"/Temp/en.lng");

    device::fail("ReadFile", 1);
    EXPECT_FALSE(file.reload(u"/Temp/de.lng"));
    EXPECT_EQ(file.translate(u"Title"), u"English");
    EXPECT_EQ(file.file_name(), u"/Temp/en.lng");

    device::fail("ReadFile", 1);
    EXPECT_FALSE(file.parse_file(u"/Temp/de.lng"));
    EXPECT_EQ(file.translate(u"Title"), u"English");
}

} // namespace
