#include <foundation/path/file_info.h>
#include <foundation/path/file_ops.h>
#include <foundation/registry/registry.h>

#include "platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>

#include <filesystem>
#include <fstream>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

class PathFilesTest : public test::DeviceTest {
protected:
    void put(std::u16string const& path, std::string const& bytes)
    {
        auto host = device.host(path);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }

    bool exists(std::u16string const& path) { return std::filesystem::exists(device.host(path)); }

    void add_card(std::string const& name, std::string const& sizes)
    {
        std::filesystem::create_directories(device.host(u"\\" + std::u16string(name.begin(), name.end())));
        device::set_config("card." + name, sizes);
    }
};

TEST_F(PathFilesTest, FileInfoOfAFile)
{
    put(u"\\My Documents\\note.txt", std::string(1234, 'n'));
    FileInfo info(u"%my_documents%/note.txt");
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.path(), u"%my_documents%/note.txt");
    EXPECT_EQ(info.size(), 1234u);
    EXPECT_EQ(info.attributes() & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(PathFilesTest, FileInfoOfAFolderGivenWithItsSeparator)
{
    FileInfo info(u"%my_documents%/");
    EXPECT_TRUE(info.exists());
    EXPECT_NE(info.attributes() & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(PathFilesTest, FileInfoOfAMissingFile)
{
    FileInfo info(u"\\My Documents\\none.txt");
    EXPECT_FALSE(info.exists());
    EXPECT_EQ(info.attributes(), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(info.last_error(), 0u);
    EXPECT_EQ(info.size(), 0u);
    EXPECT_EQ(info.last_write_time(), FileTime());
    EXPECT_EQ(info.creation_time(), FileTime());
}

TEST_F(PathFilesTest, FileInfoTimesAreLocal)
{
    // One hour east of UTC: local = UTC + 60 minutes.
    device::set_config("time_zone_bias", "-60");
    device::set_config("time_zone_mode", "0");
    put(u"\\Temp\\t.bin", "x");
    HANDLE file = CreateFileW(u"\\Temp\\t.bin", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FileTime utc = FileTime::from_ticks(130000000000000000);
    FILETIME raw = utc.to_filetime();
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &raw));
    CloseHandle(file);

    FileInfo info(u"/Temp/t.bin");
    std::int64_t hour = 36000000000;
    EXPECT_EQ(info.last_write_time().ticks(), utc.ticks() + hour);
}

TEST_F(PathFilesTest, RemoveFile)
{
    put(u"\\Program Files\\Quor\\Parvela\\cache", "c");
    EXPECT_TRUE(remove_file(u"%app_path%/cache"));
    EXPECT_FALSE(exists(u"\\Program Files\\Quor\\Parvela\\cache"));
    EXPECT_FALSE(remove_file(u"%app_path%/cache"));
}

TEST_F(PathFilesTest, DiskSpaceIsThatOfTheVolumeHoldingThePath)
{
    device::set_config("main_free", "7000000");
    device::set_config("main_total", "9000000");
    add_card("Storage Card", "5000 2000000");

    EXPECT_EQ(free_disk_space(u"%my_documents%"), 7000000u);
    EXPECT_EQ(total_disk_space(u"%my_documents%"), 9000000u);
    // A card path measures the card, not the root folder's store.
    EXPECT_EQ(free_disk_space(u"/Storage Card/My Documents"), 5000u);
    EXPECT_EQ(total_disk_space(u"\\Storage Card"), 2000000u);

    device::fail("GetDiskFreeSpaceExW");
    EXPECT_EQ(free_disk_space(u"\\Storage Card"), 0u);
    EXPECT_EQ(total_disk_space(u"\\Storage Card"), 0u);
}

TEST_F(PathFilesTest, CreateDirectoriesMakesAndLogsEveryLevel)
{
    test::start_log();
    create_directories(u"%my_documents%/Backup/2024/");
    EXPECT_TRUE(std::filesystem::is_directory(device.host(u"\\My Documents\\Backup\\2024")));

    std::vector<std::string> lines;
    for (auto const& line : test::log_lines())
        lines.push_back(narrow(line));
    std::vector<std::string> const expected = {
        "CreateDirectoryW {} result=false",
        "CreateDirectoryW {\\My Documents} result=false",
        "CreateDirectoryW {\\My Documents\\Backup} result=true",
        "CreateDirectoryW {\\My Documents\\Backup\\2024} result=true",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(PathFilesTest, CreateDirectoriesGoesOnPastAFailedLevel)
{
    // A file where a folder should be: the levels below it fail too, and nothing throws.
    put(u"\\Temp\\blocker", "x");
    create_directories(u"/Temp/blocker/inner");
    EXPECT_FALSE(std::filesystem::is_directory(device.host(u"\\Temp\\blocker\\inner")));
}

TEST_F(PathFilesTest, FindInstallDir)
{
    std::u16string const key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Kavindo";
    std::u16string out;
    EXPECT_FALSE(find_install_dir(u"Quor Kavindo", u"Kavindo.exe", out));

    ASSERT_TRUE(reg_set_string(key, u"InstallDir", u""));
    EXPECT_FALSE(find_install_dir(u"Quor Kavindo", u"Kavindo.exe", out));

    ASSERT_TRUE(reg_set_string(key, u"InstallDir", u"\\Program Files\\Kavindo"));
    EXPECT_FALSE(find_install_dir(u"Quor Kavindo", u"Kavindo.exe", out));
    EXPECT_EQ(out, u"\\Program Files\\Kavindo\\Kavindo.exe");

    put(u"\\Program Files\\Kavindo\\Kavindo.exe", "MZ");
    out.clear();
    EXPECT_TRUE(find_install_dir(u"Quor Kavindo", u"Kavindo.exe", out));
    EXPECT_EQ(out, u"\\Program Files\\Kavindo\\Kavindo.exe");
}

TEST_F(PathFilesTest, FindInstallDirWithoutAFolderIgnoresWhatTheCallerHeld)
{
    put(u"\\Program Files\\Kavindo\\Kavindo.exe", "MZ");
    std::u16string out = u"\\Program Files\\Kavindo";
    EXPECT_FALSE(find_install_dir(u"Quor Kavindo", u"Kavindo.exe", out));
}

TEST_F(PathFilesTest, ExecuteFileStartsTheExpandedFile)
{
    test::start_log();
    EXPECT_TRUE(execute_file(u"%windows%/iexplore.exe", u"http://parvela.example/help \"a b\""));
    EXPECT_NE(device::launched_log().find("iexplore.exe\thttp://parvela.example/help \"a b\""), std::string::npos)
        << device::launched_log();
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(narrow(lines.back()), "execute_file(\\Windows\\iexplore.exe} {http://parvela.example/help \"a b\")");

    // A web address as the file reaches the shell unchanged, its slashes kept.
    EXPECT_TRUE(execute_file(u"http://parvela.example/install", u""));
    EXPECT_NE(device::launched_log().find("\nhttp://parvela.example/install\t\n"), std::string::npos)
        << device::launched_log();

    device::fail("ShellExecuteEx");
    EXPECT_FALSE(execute_file(u"%windows%/iexplore.exe", u""));
}

} // namespace
