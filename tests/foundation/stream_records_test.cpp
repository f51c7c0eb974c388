#include "stream_test_streams.h"

#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/buffered_output_stream.h>
#include <foundation/stream/records.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using test::blob_of;
using test::MemorySink;

TEST(Records, IntegersAreLittleEndianAndSignExtended)
{
    struct Case {
        int value;
        int n;
        std::string bytes;
        int read_back;
    } const cases[] = {
        { -1, 2, "\xFF\xFF", -1 },
        { 0x80, 1, "\x80", -128 },
        { 0x7F, 1, "\x7F", 127 },
        { 0x1234, 2, "\x34\x12", 0x1234 },
        { 0x8000, 2, std::string("\x00\x80", 2), -32768 },
        { 0x800000, 3, std::string("\x00\x00\x80", 3), -8388608 },
        { 0x12345678, 4, "\x78\x56\x34\x12", 0x12345678 },
        { INT_MIN, 4, std::string("\x00\x00\x00\x80", 4), INT_MIN },
        { 0x1FF, 1, "\xFF", -1 }, // only the low bytes are written
    };
    for (auto const& c : cases) {
        MemorySink sink;
        ASSERT_TRUE(write_int(sink, c.value, c.n));
        EXPECT_EQ(sink.bytes, c.bytes) << c.value;
        EXPECT_EQ(sink.writes.size(), 1u) << "one write per integer";

        BlobInputStream source(blob_of(c.bytes));
        int out = 0;
        ASSERT_TRUE(read_int(source, out, c.n));
        EXPECT_EQ(out, c.read_back);
    }
}

TEST(Records, IntegerSizesOutsideOneToFour)
{
    std::uint8_t const bytes[] = { 1, 2, 3, 4, 5 };
    EXPECT_EQ(decode_int_le(bytes, 0), 0);
    EXPECT_EQ(decode_int_le(bytes, 5), 0);
    EXPECT_EQ(decode_int_le(bytes, -1), 0);

    BlobInputStream source(blob_of("\x01\x02\x03\x04\x05"));
    int out = 9;
    EXPECT_FALSE(read_int(source, out, 5));
    EXPECT_FALSE(read_int(source, out, -1));
    EXPECT_EQ(source.tell(), 0);
    EXPECT_TRUE(read_int(source, out, 0));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(source.tell(), 0);

    MemorySink sink;
    EXPECT_FALSE(write_int(sink, 1, 5));
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(Records, ShortIntegerReadFails)
{
    BlobInputStream source(blob_of("\x01\x02\x03"));
    int out = 9;
    EXPECT_FALSE(read_int(source, out, 4));
    EXPECT_EQ(out, 9);
}

TEST(Records, StringLengthPrefixes)
{
    struct Case {
        std::size_t length;
        std::string prefix;
    } const cases[] = {
        { 0, std::string(1, '\0') },
        { 5, "\x05" },
        { 127, "\x7F" },
        { 128, std::string("\xFE\x80\x00", 3) },
        { 200, std::string("\xFE\xC8\x00", 3) },
        { 32767, "\xFE\xFF\x7F" },
        { 32768, std::string("\xFD\x00\x80\x00", 4) },
        { 40000, std::string("\xFD\x40\x9C\x00", 4) },
    };
    for (auto const& c : cases) {
        std::u16string const text(c.length, u'\u0416');
        MemorySink sink;
        ASSERT_TRUE(write_wstring(sink, text));
        ASSERT_EQ(sink.bytes.size(), c.prefix.size() + 2 * c.length);
        EXPECT_EQ(sink.bytes.substr(0, c.prefix.size()), c.prefix) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(sink.bytes.substr(c.prefix.size(), 2), "\x16\x04");
        }

        BlobInputStream source(blob_of(sink.bytes));
        std::u16string back;
        ASSERT_TRUE(read_wstring(source, back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(source.tell(), source.size());
    }

    EXPECT_EQ(string_length_bytes(8388607), 3);
    EXPECT_EQ(string_length_bytes(8388608), 4);
    EXPECT_EQ(string_length_bytes(0x7FFFFFFF), 4);
}

TEST(Records, StringsRoundTripThroughABufferedFile)
{
    std::u16string const texts[] = { u"", u"Hi", u"\U0001F600 smile", std::u16string(300, u'x'), u"\uFFFF\u0000z" };
    MemorySink sink;
    {
        BufferedOutputStream buffered(sink, 16);
        for (auto const& text : texts)
            ASSERT_TRUE(write_wstring(buffered, text));
        ASSERT_TRUE(write_int(buffered, -2, 4));
    }
    BlobInputStream source(blob_of(sink.bytes));
    for (auto const& text : texts) {
        std::u16string back;
        ASSERT_TRUE(read_wstring(source, back));
        EXPECT_EQ(back, text);
    }
    int last = 0;
    ASSERT_TRUE(read_int(source, last, 4));
    EXPECT_EQ(last, -2);
}

TEST(Records, ShortStringKeepsTheUnitsThatArrived)
{
    // Five units announced, three present.
    BlobInputStream source(blob_of(std::string("\x05" "a\0b\0c\0", 7)));
    std::u16string out = u"old";
    EXPECT_FALSE(read_wstring(source, out));
    EXPECT_EQ(out, u"abc");

    // Half a unit is not a unit.
    BlobInputStream odd(blob_of(std::string("\x02" "a\0b", 4)));
    EXPECT_FALSE(read_wstring(odd, out));
    EXPECT_EQ(out, u"a");
}

TEST(Records, DamagedLengthDoesNotSizeTheString)
{
    // 0x7FFFFFFF units announced, one present: no gigabytes are reserved for it.
    BlobInputStream source(blob_of(std::string("\xFC\xFF\xFF\xFF\x7F" "a\0", 7)));
    std::u16string out;
    EXPECT_FALSE(read_wstring(source, out));
    EXPECT_EQ(out, u"a");
    EXPECT_LT(out.capacity(), 1000u);

    // A source that claims more than it has is no way round the check.
    test::ShortSource lying(std::string("\xFC\x00\x00\x00\x40" "a\0", 7), 1 << 30);
    EXPECT_FALSE(read_wstring(lying, out));
    EXPECT_EQ(out, u"a");
    EXPECT_LT(out.capacity(), 1000u);
}

TEST(Records, MalformedStringLengths)
{
    struct Case {
        std::string bytes;
    } const cases[] = {
        { "" },                              // nothing at all
        { "\xFE\x80" },                      // length cut short
        { std::string("\xFE\x00\x00", 3) },  // long form of 0
        { "\xFF\xFF" },                      // long form of -1
        { "\xFD\x00\x00\x80" },              // negative length
        { "\xFB\x01\x01\x01\x01\x01" },      // five length bytes
        { "\x80" },                          // 128 length bytes
    };
    for (auto const& c : cases) {
        BlobInputStream source(blob_of(c.bytes));
        std::u16string out = u"old";
        EXPECT_FALSE(read_wstring(source, out)) << c.bytes.size();
        EXPECT_EQ(out, u"old");
    }
}

TEST(Records, WriteStopsAtTheFirstShortWrite)
{
    for (std::size_t limit : { 0, 1, 2, 3, 6 }) {
        MemorySink sink(limit);
        EXPECT_FALSE(write_wstring(sink, std::u16string(200, u'a'))) << limit;
        EXPECT_EQ(sink.bytes.size(), limit);
    }
    MemorySink exact(5);
    EXPECT_TRUE(write_wstring(exact, u"ab"));
}

} // namespace
