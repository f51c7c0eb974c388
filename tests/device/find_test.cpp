#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

class Find : public test::DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\f", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\f\\Sub", nullptr));
        for (auto name : { u"\\Temp\\f\\b.TXT", u"\\Temp\\f\\a.txt", u"\\Temp\\f\\c.lng", u"\\Temp\\f\\README", u"\\Temp\\f\\ab.txt.bak" })
            ASSERT_TRUE(test::write_file(name, "12345"));
        std::filesystem::create_symlink("/etc/hostname", device.host(u"\\Temp\\f\\link.txt"));
    }

    // The names found, sorted here: the phone promises no order.
    std::vector<std::u16string> names(LPCWSTR pattern)
    {
        std::vector<std::u16string> found;
        WIN32_FIND_DATAW data {};
        HANDLE find = FindFirstFileW(pattern, &data);
        if (find == INVALID_HANDLE_VALUE) {
            last_error = GetLastError();
            return found;
        }
        do
            found.emplace_back(data.cFileName);
        while (FindNextFileW(find, &data));
        last_error = GetLastError();
        EXPECT_TRUE(FindClose(find));
        std::sort(found.begin(), found.end());
        return found;
    }
    DWORD last_error = 0;
};

using Names = std::vector<std::u16string>;

TEST_F(Find, WildcardsOnTheLastComponent)
{
    struct Case {
        LPCWSTR pattern;
        Names expected;
    } const cases[] = {
        { u"\\Temp\\f\\*", { u"a.txt", u"ab.txt.bak", u"b.TXT", u"c.lng", u"README", u"Sub" } },
        { u"\\Temp\\f\\*.*", { u"a.txt", u"ab.txt.bak", u"b.TXT", u"c.lng", u"README", u"Sub" } },
        { u"\\temp\\F\\*.txt", { u"a.txt", u"b.TXT" } },
        { u"\\Temp\\f\\?.TXT", { u"a.txt", u"b.TXT" } },
        { u"\\Temp\\f\\a*", { u"a.txt", u"ab.txt.bak" } },
        { u"\\Temp\\f\\*b*", { u"ab.txt.bak", u"b.TXT", u"Sub" } },
        { u"/Temp/f/readme", { u"README" } },
        { u"\\Temp\\f\\sub", { u"Sub" } },
    };
    for (auto const& c : cases) {
        Names expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(c.pattern), expected);
        EXPECT_EQ(last_error, ERROR_NO_MORE_FILES);
    }
}

TEST_F(Find, NothingFoundAndMissingFolders)
{
    EXPECT_TRUE(names(u"\\Temp\\f\\*.xyz").empty());
    EXPECT_EQ(last_error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names(u"\\Temp\\f\\link.txt").empty());
    EXPECT_EQ(last_error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(names(u"\\Temp\\none\\*").empty());
    EXPECT_EQ(last_error, ERROR_PATH_NOT_FOUND);
    // An empty folder has no "." or ".." to report.
    EXPECT_TRUE(names(u"\\Temp\\f\\Sub\\*").empty());
    EXPECT_EQ(last_error, ERROR_FILE_NOT_FOUND);
}

TEST_F(Find, EntriesCarrySizesAttributesAndUtcTimes)
{
    WIN32_FIND_DATAW data {};
    HANDLE find = FindFirstFileW(u"\\Temp\\f\\a.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    HANDLE file = CreateFileW(u"\\Temp\\f\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME write {};
    GetFileTime(file, nullptr, nullptr, &write);
    CloseHandle(file);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, write.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, write.dwHighDateTime);
    // Find handles are closed with FindClose, not CloseHandle.
    EXPECT_FALSE(CloseHandle(find));
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
