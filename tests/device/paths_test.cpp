#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>

#include <filesystem>
#include <fstream>

namespace {

class Paths : public test::DeviceTest {};

TEST_F(Paths, DevicePathsMapIntoFsWithEitherSeparator)
{
    auto fs = device.root() + "/fs";
    EXPECT_EQ(device::host_path(u"\\Program Files"), fs + "/Program Files");
    EXPECT_EQ(device::host_path(u"/Program Files/Quor/Parvela/cache"), fs + "/Program Files/Quor/Parvela/cache");
    // A relative path is taken from the root.
    EXPECT_EQ(device::host_path(u"My Documents\\a.txt"), fs + "/My Documents/a.txt");
    EXPECT_EQ(device::host_path(u"\\"), fs);
}

TEST_F(Paths, ExistingNamesResolveInAnyCaseAndNewNamesKeepTheirCase)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Notes", nullptr));
    ASSERT_TRUE(test::write_file(u"\\my documents\\NOTES\\Todo.TXT", "x"));
    auto fs = device.root() + "/fs";
    EXPECT_TRUE(std::filesystem::exists(fs + "/My Documents/Notes/Todo.TXT"));
    EXPECT_EQ(device::host_path(u"\\MY DOCUMENTS\\notes\\todo.txt"), fs + "/My Documents/Notes/Todo.TXT");
    // Beyond Latin: folding is done per character.
    ASSERT_TRUE(CreateDirectoryW(u"\\Ärger Ωmega", nullptr));
    EXPECT_EQ(GetFileAttributesW(u"\\ärger ωMEGA"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CreateDirectoryW(u"\\ÄRGER ΩMEGA", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(Paths, EscapesAndForbiddenNamesAreRefused)
{
    LPCWSTR const refused[] = { u"\\..\\system\\device.conf", u"\\My Documents\\..\\..\\x", u"..", u"\\a\\b:c",
        u"\\a*b", u"\\a?", u"\\a|b", u"\\a\x01" };
    for (auto path : refused) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(device::host_path(path), "");
    }
    EXPECT_FALSE(std::filesystem::exists(device.root() + "/system/x"));
}

TEST_F(Paths, HostLinksAreNotFollowed)
{
    namespace fs = std::filesystem;
    auto outside = device.root() + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/secret.txt") << "secret";
    fs::create_directory_symlink(outside, device.root() + "/fs/My Documents/linked");
    fs::create_symlink(outside + "/secret.txt", device.root() + "/fs/My Documents/secret.txt");

    // Through a linked folder nothing is reachable.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\linked\\secret.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(test::write_file(u"\\My Documents\\linked\\new.txt", "x"));
    EXPECT_FALSE(fs::exists(outside + "/new.txt"));
    // A linked file is not opened, for reading or writing.
    EXPECT_EQ(CreateFileW(u"\\My Documents\\secret.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(test::write_file(u"\\My Documents\\secret.txt", "overwritten"));
    EXPECT_FALSE(CopyFileW(u"\\My Documents\\secret.txt", u"\\My Documents\\copy.txt", FALSE));
    // Deleting the link removes the link only.
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\secret.txt"));
    std::ifstream in(outside + "/secret.txt");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "secret");
}

} // namespace
