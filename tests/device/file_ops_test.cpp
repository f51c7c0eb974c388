#include "file_helpers.h"
#include "support/test_device.h"

#include <device/files.h>

namespace {

class FileOps : public test::DeviceTest {};

TEST_F(FileOps, MoveNeverOverwrites)
{
    ASSERT_TRUE(test::write_file(u"\\Temp\\a.txt", "a"));
    ASSERT_TRUE(test::write_file(u"\\Temp\\b.txt", "b"));
    EXPECT_FALSE(MoveFileW(u"\\Temp\\a.txt", u"\\Temp\\b.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The destination found in another letter case is the same clash.
    EXPECT_FALSE(MoveFileW(u"\\Temp\\a.txt", u"\\TEMP\\B.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(test::read_file(u"\\Temp\\b.txt"), "b");

    ASSERT_TRUE(MoveFileW(u"\\Temp\\a.txt", u"\\My Documents\\c.txt"));
    EXPECT_EQ(test::read_file(u"\\My Documents\\c.txt"), "a");
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MoveFileW(u"\\Temp\\a.txt", u"\\Temp\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(u"\\Temp\\b.txt", u"\\Nowhere\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileOps, MoveCanChangeTheLetterCaseOfAName)
{
    ASSERT_TRUE(test::write_file(u"\\Temp\\name.txt", "n"));
    ASSERT_TRUE(MoveFileW(u"\\Temp\\name.txt", u"\\Temp\\Name.TXT"));
    WIN32_FIND_DATAW data {};
    HANDLE find = FindFirstFileW(u"\\Temp\\name.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"Name.TXT");
    FindClose(find);
}

TEST_F(FileOps, CopyKeepsOrReplacesTheDestination)
{
    ASSERT_TRUE(test::write_file(u"\\Temp\\src", "source"));
    ASSERT_TRUE(test::write_file(u"\\Temp\\dst", "old"));
    EXPECT_FALSE(CopyFileW(u"\\Temp\\src", u"\\Temp\\dst", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(test::read_file(u"\\Temp\\dst"), "old");
    EXPECT_TRUE(CopyFileW(u"\\Temp\\src", u"\\Temp\\dst", FALSE));
    EXPECT_EQ(test::read_file(u"\\Temp\\dst"), "source");
    EXPECT_TRUE(CopyFileW(u"\\Temp\\src", u"\\Temp\\new", TRUE));
    EXPECT_EQ(test::read_file(u"\\Temp\\new"), "source");
    // Onto itself: the source's own open refuses the writer.
    EXPECT_FALSE(CopyFileW(u"\\Temp\\src", u"\\temp\\SRC", FALSE));
    EXPECT_EQ(test::read_file(u"\\Temp\\src"), "source");
    EXPECT_FALSE(CopyFileW(u"\\Temp\\none", u"\\Temp\\x", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileOps, FoldersAndTheirErrors)
{
    EXPECT_TRUE(CreateDirectoryW(u"\\Temp\\d", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"\\Temp\\d", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"\\Temp\\missing\\d", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(test::write_file(u"\\Temp\\d\\f", "f"));
    EXPECT_FALSE(CreateDirectoryW(u"\\Temp\\d\\f", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    EXPECT_FALSE(RemoveDirectoryW(u"\\Temp\\d"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(u"\\Temp\\d\\f"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(u"\\Temp\\d"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(u"\\temp\\D\\F"));
    EXPECT_FALSE(DeleteFileW(u"\\Temp\\d\\f"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(u"\\Temp\\D"));
    EXPECT_FALSE(RemoveDirectoryW(u"\\Temp\\d"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(GetFileAttributesW(u"\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"\\None\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileOps, NewRootHasTheSpecialFolders)
{
    for (auto path : { u"\\My Documents", u"\\Windows", u"\\Windows\\Start Menu", u"\\Windows\\Start Menu\\Programs",
             u"\\Windows\\StartUp", u"\\Windows\\Favorites", u"\\Program Files", u"\\Application Data", u"\\Temp" })
        EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_DIRECTORY) << std::string(path, path + 6);
}

} // namespace
