#include "file_helpers.h"
#include "support/test_device.h"

#include <device/files.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class ShareModes : public test::DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(test::write_file(path, "data")); }
    LPCWSTR path = u"\\Temp\\shared.txt";
};

HANDLE open(LPCWSTR path, DWORD access, DWORD share)
{
    return CreateFileW(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;

TEST_F(ShareModes, SecondOpenInTheSameProcess)
{
    struct Case {
        DWORD first_access, first_share, second_access, second_share;
        bool second_opens;
    } const cases[] = {
        { R, SR, R, SR, true },   // readers sharing with readers
        { R, SR, W, SRW, false }, // the first refuses writers
        { W, SR, R, SR, false },  // the second refuses the first's writing
        { W, SR, R, SRW, true },  // the log's case: a writer lets readers in
        { R, 0, R, SRW, false },  // exclusive
        { RW, SRW, RW, SRW, true },
        { 0, 0, R, SRW, false },  // no access, but refusing both
        { R, SW, W, SR, true },
        { R, SW, R, SRW, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.first_access << "/" << c.first_share << " then "
                                          << c.second_access << "/" << c.second_share);
        HANDLE first = open(path, c.first_access, c.first_share);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = open(path, c.second_access, c.second_share);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens);
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        else
            CloseHandle(second);
        CloseHandle(first);
    }
}

TEST_F(ShareModes, RefusedCreateAlwaysLeavesTheDataAndCloseReleases)
{
    HANDLE first = open(path, R, 0);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(path, W, SRW, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // An open file cannot be deleted or moved.
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(path, u"\\Temp\\moved.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(first);
    EXPECT_EQ(test::read_file(path), "data");
    HANDLE again = open(path, RW, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(ShareModes, HoldAcrossProcesses)
{
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    auto say = [](int fd, char c) { return write(fd, &c, 1) == 1; };
    auto hear = [](int fd) {
        char c = 0;
        return read(fd, &c, 1) == 1 ? c : '?';
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process: holds the file exclusively, lets it go when told, then tries to
        // open it while the parent holds it.
        HANDLE held = open(path, RW, 0);
        say(to_parent[1], held == INVALID_HANDLE_VALUE ? 'n' : 'y');
        hear(to_child[0]);
        CloseHandle(held);
        say(to_parent[1], 'c');
        hear(to_child[0]);
        HANDLE blocked = open(path, R, SRW);
        say(to_parent[1], blocked == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 'v' : 'o');
        _exit(0);
    }
    ASSERT_EQ(hear(to_parent[0]), 'y');
    EXPECT_EQ(open(path, R, SRW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    say(to_child[1], 'g');
    ASSERT_EQ(hear(to_parent[0]), 'c');
    HANDLE mine = open(path, R, 0);
    EXPECT_NE(mine, INVALID_HANDLE_VALUE);
    say(to_child[1], 'g');
    EXPECT_EQ(hear(to_parent[0]), 'v');
    CloseHandle(mine);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    for (int fd : { to_child[0], to_child[1], to_parent[0], to_parent[1] })
        close(fd);
}

} // namespace
