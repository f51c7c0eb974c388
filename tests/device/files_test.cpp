#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>
#include <device/time.h>

#include <filesystem>

namespace {

class Files : public test::DeviceTest {};

HANDLE open(LPCWSTR path, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ)
{
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Files, DispositionsAsOnThePlatform)
{
    LPCWSTR path = u"\\Temp\\d.bin";
    struct Step {
        DWORD disposition;
        bool succeeds;
        DWORD error; // the last error afterwards
        std::string content_after;
    } const steps[] = {
        { OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>" },
        { TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>" },
        { CREATE_NEW, true, 0, "" },
        { CREATE_NEW, false, ERROR_FILE_EXISTS, "old" },
        { OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old" },
        { OPEN_EXISTING, true, 0, "old" },
        { CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, "" },
        { TRUNCATE_EXISTING, true, 0, "" },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.disposition);
        // Between steps the file holds "old" when it exists.
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
            ASSERT_TRUE(test::write_file(path, "old"));
        }
        SetLastError(12345);
        HANDLE file = open(path, GENERIC_READ | GENERIC_WRITE, step.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, step.succeeds);
        if (step.error || !step.succeeds) {
            EXPECT_EQ(GetLastError(), step.error);
        } else {
            EXPECT_TRUE(GetLastError() == 0 || GetLastError() == 12345);
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        EXPECT_EQ(test::read_file(path), step.content_after);
    }
    // A new file through OPEN_ALWAYS or CREATE_ALWAYS clears the last error.
    SetLastError(ERROR_ALREADY_EXISTS);
    HANDLE fresh = open(u"\\Temp\\fresh", GENERIC_WRITE, OPEN_ALWAYS);
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(fresh);
    // A missing folder on the way.
    EXPECT_EQ(open(u"\\Nowhere\\x", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(open(u"\\Temp", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, ReadWriteAndThePointer)
{
    HANDLE file = open(u"\\Temp\\p.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
    char buffer[8] {};
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "6789");
    // Reading at the end succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // Before the start fails and keeps the position.
    EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);

    // Writing past the end fills the gap; SetEndOfFile cuts at the pointer.
    EXPECT_EQ(SetFilePointer(file, 12, nullptr, FILE_BEGIN), 12u);
    ASSERT_TRUE(WriteFile(file, "X", 1, &done, nullptr));
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 13u);
    EXPECT_EQ(high, 0u);
    SetFilePointer(file, 3, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 3u);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    EXPECT_EQ(test::read_file(u"\\Temp\\p.bin"), "012");
}

TEST_F(Files, SixtyFourBitPointerWithTheHighPart)
{
    HANDLE file = open(u"\\Temp\\big.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    high = -1; // with the high part, -1:-2 is a move back by 2
    EXPECT_EQ(SetFilePointer(file, -2, &high, FILE_CURRENT), 3u);
    EXPECT_EQ(high, 1);
    // Without it, a position past 4 GB cannot be reported.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    CloseHandle(file);
}

TEST_F(Files, AccessIsEnforcedAndHandlesAreChecked)
{
    ASSERT_TRUE(test::write_file(u"\\Temp\\a.txt", "abc"));
    HANDLE reader = open(u"\\Temp\\a.txt", GENERIC_READ, OPEN_EXISTING);
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);
    // A closed handle is refused everywhere.
    char c = 0;
    EXPECT_FALSE(ReadFile(reader, &c, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(reader, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(reader));
    // A read-only host file is not opened for writing.
    std::filesystem::permissions(device.host(u"\\Temp\\a.txt"), std::filesystem::perms::owner_read);
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\a.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(open(u"\\Temp\\a.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(test::write_file(u"\\Temp\\a.txt", ""));
    EXPECT_EQ(test::read_file(u"\\Temp\\a.txt"), "abc");
    EXPECT_FALSE(DeleteFileW(u"\\Temp\\a.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, FileTimesAreUtcAndSettable)
{
    HANDLE file = open(u"\\Temp\\t.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    FILETIME creation {}, access {}, write {};
    ASSERT_TRUE(GetFileTime(file, &creation, &access, &write));
    SYSTEMTIME now {};
    GetSystemTime(&now);
    FILETIME now_file {};
    SystemTimeToFileTime(&now, &now_file);
    auto ticks = [](FILETIME f) { return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    EXPECT_NEAR(double(ticks(now_file)), double(ticks(write)), 5e7); // within 5 s
    FILETIME chosen { 0x12345678, 0x01D00000 };
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &chosen));
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &write));
    EXPECT_EQ(ticks(write), ticks(chosen));
    CloseHandle(file);
}

TEST_F(Files, FailureSwitchFailsThePlatformWay)
{
    device::fail("CreateFileW", 1);
    EXPECT_EQ(open(u"\\Temp\\f", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_NE(GetLastError(), 0u);
    HANDLE file = open(u"\\Temp\\f", GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    device::fail("WriteFile");
    DWORD done = 7;
    EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    CloseHandle(file);
    EXPECT_EQ(device::call_count("CreateFileW"), 2u);
}

} // namespace
