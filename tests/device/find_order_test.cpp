// The folder's own order: FindFirstFileW/FindNextFileW give entries in the order they were made,
// never sorted, however quickly they were made one after the other.
#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::u16string>;

// Names that sort neither by name nor against it: a step through them with a stride.
Names scrambled_names(int count)
{
    Names names;
    for (int i = 0; i < count; ++i) {
        auto n = (i * 37) % count;
        names.push_back(u"f" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) + std::u16string(n / 26 + 1, u'z'));
    }
    return names;
}

class FindOrder : public test::DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\o", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\other", nullptr));
    }

    // The names as the search gives them, unsorted.
    static Names listed(LPCWSTR pattern)
    {
        Names found;
        WIN32_FIND_DATAW data {};
        HANDLE find = FindFirstFileW(pattern, &data);
        if (find == INVALID_HANDLE_VALUE)
            return found;
        do
            found.emplace_back(data.cFileName);
        while (FindNextFileW(find, &data));
        FindClose(find);
        return found;
    }

    // Files made and deleted leave the host's inode numbers free to be handed out again, in
    // whatever order the host likes.
    static void leave_inode_numbers_free()
    {
        auto scratch = [](std::u16string const& name) { return u"\\Temp\\other\\" + name; };
        for (auto const& name : scrambled_names(300))
            ASSERT_TRUE(test::write_file(scratch(name).c_str(), "x"));
        for (auto const& name : scrambled_names(300))
            ASSERT_TRUE(DeleteFileW(scratch(name).c_str()));
    }

    static bool make(std::u16string const& name) { return test::write_file((u"\\Temp\\o\\" + name).c_str(), "x"); }
};

TEST_F(FindOrder, EntriesMadeInATightLoopComeInTheOrderMade)
{
    leave_inode_numbers_free();
    Names made = scrambled_names(300);
    for (std::size_t i = 0; i < made.size(); ++i) {
        // A folder among the files takes its place like them.
        if (i == 150) {
            ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\o\\Dir", nullptr));
            made.insert(made.begin() + static_cast<std::ptrdiff_t>(i), u"Dir");
            continue;
        }
        ASSERT_TRUE(make(made[i]));
    }
    EXPECT_EQ(listed(u"\\Temp\\o\\*"), made);
}

TEST_F(FindOrder, ADeletedAndMadeAgainFileGoesLast)
{
    for (auto name : { u"c", u"a", u"b" })
        ASSERT_TRUE(make(name));
    ASSERT_TRUE(DeleteFileW(u"\\Temp\\o\\c"));
    ASSERT_TRUE(make(u"c"));
    // Written again over an existing file, it keeps its place.
    ASSERT_TRUE(make(u"a"));
    EXPECT_EQ(listed(u"\\Temp\\o\\*"), (Names { u"a", u"b", u"c" }));
}

TEST_F(FindOrder, MovesAndCopies)
{
    // z is made first, in the other folder.
    ASSERT_TRUE(test::write_file(u"\\Temp\\other\\z", "x"));
    for (auto name : { u"c", u"a", u"b" })
        ASSERT_TRUE(make(name));
    // A new name in the same folder keeps the place; moved into another folder it comes after
    // what is there; a copy is a new file, last; a copy over an existing file keeps its place.
    ASSERT_TRUE(MoveFileW(u"\\Temp\\o\\c", u"\\Temp\\o\\renamed"));
    ASSERT_TRUE(MoveFileW(u"\\Temp\\o\\a", u"\\Temp\\other\\a"));
    ASSERT_TRUE(MoveFileW(u"\\Temp\\other\\z", u"\\Temp\\o\\z"));
    ASSERT_TRUE(CopyFileW(u"\\Temp\\o\\renamed", u"\\Temp\\o\\copy", TRUE));
    ASSERT_TRUE(CopyFileW(u"\\Temp\\o\\copy", u"\\Temp\\o\\b", FALSE));
    EXPECT_EQ(listed(u"\\Temp\\o\\*"), (Names { u"renamed", u"b", u"z", u"copy" }));
    EXPECT_EQ(listed(u"\\Temp\\other\\*"), (Names { u"a" }));
}

TEST_F(FindOrder, HostFilesRecordedInOrderListInThatOrder)
{
    // As `device install` and the tests' helpers put files on the phone from the host.
    leave_inode_numbers_free();
    Names made = scrambled_names(100);
    for (auto const& name : made) {
        auto host = device::host_path(u"\\Temp\\o\\" + name);
        std::ofstream(host) << "x";
        device::record_host_creation(host);
    }
    ASSERT_TRUE(make(u"last"));
    made.push_back(u"last");
    EXPECT_EQ(listed(u"\\Temp\\o\\*"), made);
}

} // namespace
