// Windows of another process: the directory, posting, sending with WM_COPYDATA, and a process
// that ends with its windows.
#include "window_fixture.h"

#include <device/window.h>

#include <algorithm>
#include <string>
#include <csignal>
#include <unistd.h>
#include <thread>

namespace test {
namespace {

class WindowProcessTest : public WindowTest {
protected:
    static constexpr UINT k_report = WM_USER + 2;
    static constexpr UINT k_die = WM_USER + 3;
    static constexpr UINT k_send_back = WM_USER + 4;

    // Starts a peer and returns its window.
    HWND start_peer(std::unique_ptr<ToolProcess>& peer, std::string const& class_name, std::string const& title)
    {
        peer = std::make_unique<ToolProcess>(device.root(), std::vector<std::string> { "window-peer", class_name, title });
        std::string line;
        if (!peer->read_line(line) || line.rfind("window ", 0) != 0)
            return nullptr;
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line.substr(7))));
    }
};

BOOL CALLBACK_collect(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

TEST_F(WindowProcessTest, TheDirectoryShowsAnotherProcessesWindowsUntilItEnds)
{
    HWND mine = make_window(u"mine");
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_peer(peer, "PeerClass", "Peer title");
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_EQ(FindWindowW(u"peerclass", nullptr), theirs);
    EXPECT_EQ(FindWindowW(nullptr, u"Peer title"), theirs);
    WCHAR text[40] {};
    EXPECT_EQ(GetClassNameW(theirs, text, 40), 9);
    EXPECT_EQ(std::u16string(text), u"PeerClass");
    GetWindowTextW(theirs, text, 40);
    EXPECT_EQ(std::u16string(text), u"Peer title");
    EXPECT_EQ(GetParent(theirs), nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(theirs, &pid);
    EXPECT_EQ(static_cast<int>(pid), peer->pid());
    EXPECT_EQ(GetWindowThreadProcessId(mine, &pid), GetCurrentThreadId());
    EXPECT_EQ(static_cast<int>(pid), getpid());

    std::vector<HWND> all;
    EnumWindows(CALLBACK_collect, reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(all, (std::vector<HWND> { theirs, mine })) << "front to back: the newer window is in front";
    for (HWND front : { mine, theirs }) {
        ASSERT_TRUE(SetForegroundWindow(front));
        all.clear();
        EnumWindows(CALLBACK_collect, reinterpret_cast<LPARAM>(&all));
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all.front(), front) << "the foreground window comes to the front";
    }

    peer->kill();
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(FindWindowW(u"PeerClass", nullptr), nullptr);
    all.clear();
    EnumWindows(CALLBACK_collect, reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(all, (std::vector<HWND> { mine }));
}

TEST_F(WindowProcessTest, PostedAndSentMessagesReachTheOtherProcessInOrder)
{
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_peer(peer, "PeerClass", "peer");
    ASSERT_NE(theirs, nullptr);
    EXPECT_TRUE(PostMessageW(theirs, k_report, 1, -1));
    EXPECT_EQ(SendMessageW(theirs, k_add, 21, -2), 40);
    std::u16string line = u"message";
    COPYDATASTRUCT copy { 7, static_cast<DWORD>(line.size() * 2), line.data() };
    EXPECT_EQ(SendMessageW(theirs, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 14);
    EXPECT_TRUE(PostMessageW(theirs, k_report, 2, 0));

    // A sent message may overtake what was posted before it (sent messages are handled
    // first), but what is posted after a send returned comes after it.
    std::vector<std::string> lines(3);
    for (auto& got : lines)
        ASSERT_TRUE(peer->read_line(got));
    EXPECT_EQ(lines[2], "posted 2 0");
    std::sort(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines[0], "copydata 7 message");
    EXPECT_EQ(lines[1], "posted 1 -1");

    EXPECT_EQ(SendMessageW(theirs, WM_CLOSE, 0, 0), 0); // destroys the window; the peer ends
    EXPECT_EQ(peer->wait(), 0);
}

TEST_F(WindowProcessTest, TheOtherProcessCanSendBackWhileWeWait)
{
    HWND mine = make_window();
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_peer(peer, "PeerClass", "peer");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(SendMessageW(theirs, k_send_back, 10, reinterpret_cast<LPARAM>(mine)), 21);
    EXPECT_EQ(received().back().message, k_add);
}

TEST_F(WindowProcessTest, SendsToAProcessThatDiedFailInsteadOfHanging)
{
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_peer(peer, "PeerClass", "peer");
    ASSERT_NE(theirs, nullptr);
    // The peer ends while handling the send.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(theirs, k_die, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(peer->wait(), 3);
    // And after it ended.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(theirs, k_add, 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(theirs, k_report, 0, 0));
}

TEST_F(WindowProcessTest, ASendWithATimeOutToAStoppedProcessEndsOnTheDevicesClock)
{
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_peer(peer, "PeerClass", "peer");
    ASSERT_NE(theirs, nullptr);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(theirs, k_add, 1, 1, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    EXPECT_EQ(answer, 3u);

    ASSERT_EQ(::kill(peer->pid(), SIGSTOP), 0);
    LRESULT sent = 1;
    DWORD error = 0;
    std::uint32_t const waited = run_while_the_clock_moves([&] {
        sent = SendMessageTimeoutW(theirs, k_add, 2, 2, SMTO_ABORTIFHUNG, 5000, &answer);
        error = GetLastError();
    });
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(error, ERROR_TIMEOUT);
    EXPECT_GE(waited, 5000u) << "not before the time-out";

    // Going on, the process answers again; the late answer to the abandoned send is not taken for this one.
    ASSERT_EQ(::kill(peer->pid(), SIGCONT), 0);
    EXPECT_EQ(SendMessageW(theirs, k_add, 21, -2), 40);
    EXPECT_EQ(SendMessageW(theirs, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(peer->wait(), 0);
}

TEST_F(WindowProcessTest, ASendWithATimeOutToThisThreadRunsAtOnce)
{
    HWND mine = make_window();
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(mine, k_add, 4, 1, SMTO_NORMAL, 0, &answer), 0);
    EXPECT_EQ(answer, 9u);
}

} // namespace
} // namespace test