#include "stream_test_streams.h"

#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/buffered_output_stream.h>
#include <foundation/stream/text_reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::blob_of;
using test::MemorySink;

TEST(BlobInputStream, ReadsAndSkipsStopAtTheEnd)
{
    BlobInputStream stream(blob_of("abcdef"));
    EXPECT_TRUE(stream.is_open());
    EXPECT_EQ(stream.size(), 6);

    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(stream.skip(3), 3);
    EXPECT_EQ(stream.tell(), 5);
    EXPECT_EQ(stream.read(buffer, 8), 1);
    EXPECT_EQ(buffer[0], 'f');
    EXPECT_EQ(stream.read(buffer, 8), 0);
    EXPECT_EQ(stream.skip(4), 0);
    EXPECT_EQ(stream.read(buffer, -3), 0);
    EXPECT_EQ(stream.tell(), 6);
}

TEST(BlobInputStream, SeekWithinTheDataOrToItsEnd)
{
    BlobInputStream stream(blob_of("abc"));
    char c = 0;
    EXPECT_TRUE(stream.seek(3));
    EXPECT_EQ(stream.read(&c, 1), 0);
    EXPECT_FALSE(stream.seek(4));
    EXPECT_EQ(stream.tell(), 3);
    EXPECT_FALSE(stream.seek(-1));
    EXPECT_TRUE(stream.seek(1));
    EXPECT_EQ(stream.read(&c, 1), 1);
    EXPECT_EQ(c, 'b');
}

TEST(BlobInputStream, ReadBlobCopiesTheBytes)
{
    Blob source = blob_of("hello world");
    BlobInputStream stream(source);
    stream.skip(6);
    Blob out;
    EXPECT_EQ(stream.read_blob(out, 20), 5);
    EXPECT_EQ(out, blob_of("world"));
    EXPECT_NE(out.data(), source.data() + 6);
    EXPECT_EQ(stream.read_blob(out, 1), 0);
    EXPECT_EQ(out.length(), 0);
}

TEST(BufferedOutputStream, PassesWholeBuffersAndTheRestAtTheEnd)
{
    std::string data(10000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);

    MemorySink sink;
    {
        BufferedOutputStream buffered(sink, 4096);
        EXPECT_TRUE(buffered.is_open());
        EXPECT_EQ(buffered.write(data.data(), 10000), 10000);
        EXPECT_EQ(sink.writes, (std::vector<int> { 4096, 4096 }));
    }
    EXPECT_EQ(sink.writes, (std::vector<int> { 4096, 4096, 1808 }));
    EXPECT_EQ(sink.bytes, data);
}

TEST(BufferedOutputStream, SmallWritesWaitForTheBuffer)
{
    MemorySink sink;
    BufferedOutputStream buffered(sink, 4);
    EXPECT_EQ(buffered.write("ab", 2), 2);
    EXPECT_EQ(buffered.write("c", 1), 1);
    EXPECT_TRUE(sink.writes.empty());
    EXPECT_EQ(buffered.write("de", 2), 2);
    EXPECT_EQ(sink.bytes, "abcd");
    EXPECT_EQ(buffered.write("", 0), 0);
}

TEST(BufferedOutputStream, FlushWritesTheRestOnce)
{
    MemorySink sink;
    {
        BufferedOutputStream buffered(sink, 8);
        buffered.write("abc", 3);
        EXPECT_TRUE(buffered.flush());
        EXPECT_EQ(sink.bytes, "abc");
        EXPECT_TRUE(buffered.flush());
    }
    EXPECT_EQ(sink.writes, (std::vector<int> { 3 }));
}

TEST(BufferedOutputStream, TargetFailures)
{
    // The write that fills the buffer reports the failure.
    MemorySink full(3);
    BufferedOutputStream buffered(full, 4);
    EXPECT_EQ(buffered.write("ab", 2), 2);
    EXPECT_EQ(buffered.write("cdef", 4), 0);
    EXPECT_FALSE(buffered.flush());

    // A final write that falls short is reported by flush.
    MemorySink tight(2);
    BufferedOutputStream last(tight, 8);
    EXPECT_EQ(last.write("abc", 3), 3);
    EXPECT_FALSE(last.flush());
}

TEST(BufferedOutputStream, CapacityOfAtLeastOne)
{
    MemorySink sink;
    BufferedOutputStream buffered(sink, 0);
    EXPECT_EQ(buffered.write("ab", 2), 2);
    EXPECT_EQ(sink.writes, (std::vector<int> { 1, 1 }));
}

struct TextCase {
    std::string bytes;
    bool is_wide;
    std::string narrow;
    std::u16string wide;
};

TEST(TextReader, ByTheByteOrderMark)
{
    TextCase const cases[] = {
        { std::string("\xFF\xFE\x41\x00\x42\x00", 6), true, "", u"AB" },
        { "abc", false, "abc", u"" },
        { "", false, "", u"" },
        { "\xFF\xFE", true, "", u"" },
        { "\xFF\xFE\x41", false, "\xFF\xFE\x41", u"" },                       // odd size: 8-bit, mark kept
        { std::string("\xFE\xFF\x00\x41", 4), false, std::string("\xFE\xFF\x00\x41", 4), u"" }, // big-endian mark
        { "\xEF\xBB\xBF" "a", false, "\xEF\xBB\xBF" "a", u"" },              // UTF-8 mark
        { std::string("\xFF\xFE\x16\x04\x3D\xD8\x00\xDE", 8), true, "", u"\u0416\U0001F600" },
    };
    for (auto const& c : cases) {
        BlobInputStream stream(blob_of(c.bytes));
        std::string narrow = "untouched";
        std::u16string wide = u"untouched";
        bool complete = false;
        EXPECT_EQ(read_text(stream, narrow, wide, 0x7FFFFFFF, &complete), c.is_wide) << c.bytes;
        EXPECT_TRUE(complete);
        if (c.is_wide) {
            EXPECT_EQ(wide, c.wide);
            EXPECT_EQ(narrow, "untouched");
        } else {
            EXPECT_EQ(narrow, c.narrow);
            EXPECT_EQ(wide, u"untouched");
        }
    }
}

TEST(TextReader, FromThePositionUpToMax)
{
    BlobInputStream stream(blob_of("0123456789"));
    stream.seek(4);
    EXPECT_EQ(read_text_wide(stream, 3), u"456");
    EXPECT_EQ(read_text_wide(stream, 100), u"789");
    EXPECT_EQ(read_text_wide(stream, 100), u"");
}

TEST(TextReader, ShortReadsLeaveTheOutputsAlone)
{
    for (std::string bytes : { std::string("ab"), std::string("\xFF\xFE" "a"), std::string("a") }) {
        for (int missing : { 1, 2, 5 }) {
            test::ShortSource stream(bytes, missing);
            std::string narrow = "untouched";
            std::u16string wide = u"untouched";
            bool complete = true;
            read_text(stream, narrow, wide, 0x7FFFFFFF, &complete);
            EXPECT_FALSE(complete) << bytes << " " << missing;
            EXPECT_EQ(narrow, "untouched");
            EXPECT_EQ(wide, u"untouched");
        }
    }
}

TEST(TextReader, WideAndNarrowResults)
{
    BlobInputStream eight_bit(blob_of("caf\xE9"));
    EXPECT_EQ(read_text_wide(eight_bit, 100), u"caf\uFFE9");

    BlobInputStream utf16(blob_of(std::string("\xFF\xFE" "c\0\xE9\0", 6)));
    EXPECT_EQ(read_text_narrow(utf16, 100), "c\xE9");

    BlobInputStream plain(blob_of("plain"));
    EXPECT_EQ(read_text_narrow(plain, 100), "plain");
}

} // namespace
