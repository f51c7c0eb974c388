#include <foundation/stream/file_stream.h>
#include <foundation/stream/text_reader.h>

#include "support/test_device.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class FileStreamTest : public test::DeviceTest {
protected:
    std::string contents(std::u16string const& path) const
    {
        std::ifstream in(device.host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void put(std::u16string const& path, std::string const& bytes) const
    {
        std::ofstream(device.host(path), std::ios::binary) << bytes;
    }
};

TEST_F(FileStreamTest, MissingFileInReadModeIsClosed)
{
    FileStream stream(u"/Temp/missing.bin", FileMode::Read);
    EXPECT_FALSE(stream.is_open());
    char buffer[4];
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.read(buffer, 4), 0);
    EXPECT_EQ(stream.skip(2), 0);
    EXPECT_EQ(stream.write("ab", 2), 0);
    EXPECT_FALSE(stream.seek(0));
    EXPECT_FALSE(stream.flush());
}

TEST_F(FileStreamTest, WriteModeCreatesOrEmpties)
{
    put(u"/Temp/a.bin", "old contents");
    {
        FileStream stream(u"/Temp/a.bin", FileMode::Write);
        ASSERT_TRUE(stream.is_open());
        EXPECT_EQ(stream.size(), 0);
        EXPECT_EQ(stream.write("new", 3), 3);
        EXPECT_EQ(stream.tell(), 3);
        EXPECT_TRUE(stream.flush());
    }
    EXPECT_EQ(contents(u"/Temp/a.bin"), "new");

    {
        FileStream stream(u"/Temp/b.bin", FileMode::Write);
        EXPECT_TRUE(stream.is_open());
    }
    EXPECT_EQ(contents(u"/Temp/b.bin"), "");
}

TEST_F(FileStreamTest, AppendModeStartsAtTheEnd)
{
    put(u"/Temp/log.txt", "one ");
    {
        FileStream stream(u"/Temp/log.txt", FileMode::Append);
        ASSERT_TRUE(stream.is_open());
        EXPECT_EQ(stream.tell(), 4);
        EXPECT_EQ(stream.write("two", 3), 3);
    }
    EXPECT_EQ(contents(u"/Temp/log.txt"), "one two");

    FileStream fresh(u"/Temp/fresh.txt", FileMode::Append);
    EXPECT_TRUE(fresh.is_open());
    EXPECT_EQ(fresh.tell(), 0);
}

TEST_F(FileStreamTest, ReadWriteModeKeepsTheContents)
{
    put(u"/Temp/rw.bin", "abcdef");
    for (auto mode : { FileMode::ReadWrite, static_cast<FileMode>(7) }) {
        FileStream stream(u"/Temp/rw.bin", mode);
        ASSERT_TRUE(stream.is_open());
        EXPECT_EQ(stream.size(), 6);
        EXPECT_TRUE(stream.seek(2));
        EXPECT_EQ(stream.write("XY", 2), 2);
        EXPECT_TRUE(stream.seek(0));
        char buffer[6];
        EXPECT_EQ(stream.read(buffer, 6), 6);
        EXPECT_EQ(std::string(buffer, 6), "abXYef");
    }
    FileStream created(u"/Temp/new.bin", FileMode::ReadWrite);
    EXPECT_TRUE(created.is_open());
}

TEST_F(FileStreamTest, ReadSkipSeekAndTell)
{
    put(u"/Temp/data.bin", "0123456789");
    FileStream stream(u"/Temp/data.bin", FileMode::Read);
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(stream.size(), 10);

    char buffer[16];
    EXPECT_EQ(stream.read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(stream.skip(4), 4);
    EXPECT_EQ(stream.tell(), 7);
    EXPECT_EQ(stream.skip(-2), -2);
    EXPECT_EQ(stream.read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_EQ(stream.read(buffer, 16), 0);
    EXPECT_EQ(stream.read(buffer, 0), 0);
    EXPECT_EQ(stream.skip(0), 0);
    EXPECT_TRUE(stream.seek(1));
    EXPECT_EQ(stream.tell(), 1);
    // A read-only stream takes no bytes.
    EXPECT_EQ(stream.write("x", 1), 0);
}

TEST_F(FileStreamTest, PathsGoThroughTheMacroExpansion)
{
    put(u"/Temp/x.txt", "abc");
    // Forward slashes and backslashes reach the same file.
    FileStream stream(u"\\Temp/x.txt", FileMode::Read);
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(read_text_wide(stream, 100), u"abc");
}

TEST_F(FileStreamTest, FailedCallsReportZero)
{
    put(u"/Temp/data.bin", "0123456789");
    FileStream stream(u"/Temp/data.bin", FileMode::ReadWrite);
    ASSERT_TRUE(stream.is_open());
    char buffer[4];
    device::fail("ReadFile", 1);
    EXPECT_EQ(stream.read(buffer, 4), 0);
    device::fail("WriteFile", 1);
    EXPECT_EQ(stream.write("ab", 2), 0);
    device::fail("GetFileSize", 1);
    EXPECT_EQ(stream.size(), 0);
    device::fail("SetFilePointer", 1);
    EXPECT_EQ(stream.tell(), 0);
    // The stream stays usable after each failure.
    EXPECT_EQ(stream.read(buffer, 4), 4);
    EXPECT_EQ(stream.size(), 10);

    device::fail("CreateFileW", 1);
    FileStream refused(u"/Temp/data.bin", FileMode::Read);
    EXPECT_FALSE(refused.is_open());
}

TEST_F(FileStreamTest, AppendFailsWhenTheEndCannotBeReached)
{
    put(u"/Temp/log.txt", "one");
    device::fail("SetFilePointer", 1);
    FileStream stream(u"/Temp/log.txt", FileMode::Append);
    EXPECT_FALSE(stream.is_open());
    EXPECT_EQ(contents(u"/Temp/log.txt"), "one");
}

} // namespace

namespace {

TEST_F(FileStreamTest, SizesPastTheIntRangeReadAsTheLargest)
{
    // Sparse files: their sizes cost no disk. 4 GiB + 1 used to read as 1, 3 GiB as negative.
    struct Case {
        std::uint64_t bytes;
        int expected;
    } const cases[] = {
        { 0x7FFFFFFFull, INT_MAX },
        { 0x80000000ull, INT_MAX },
        { 0xC0000000ull, INT_MAX },
        { 0x100000001ull, INT_MAX },
        { 12345, 12345 },
    };
    for (auto const& c : cases) {
        put(u"\\Temp\\big", "");
        std::filesystem::resize_file(device.host(u"\\Temp\\big"), c.bytes);
        FileStream stream(u"\\Temp\\big", FileMode::Read);
        ASSERT_TRUE(stream.is_open());
        EXPECT_EQ(stream.size(), c.expected) << c.bytes;
    }
}

} // namespace
