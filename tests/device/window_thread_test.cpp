// Messages between threads of one process: a send waits while the owner handles it in its
// GetMessageW, and the waiting sender still handles what is sent to it.
#include "window_fixture.h"

#include <atomic>
#include <thread>

namespace test {
namespace {

using WindowThreadTest = WindowTest;

TEST_F(WindowThreadTest, SendFromAnotherThreadRunsOnTheOwnerAndWaits)
{
    HWND window = make_window();
    LRESULT result = 0;
    std::atomic<bool> returned { false };
    std::thread sender([&] {
        result = SendMessageW(window, k_add, 100, 5);
        returned = true;
        PostMessageW(window, WM_USER + 9, 0, 0);
    });
    MSG msg {};
    // The send is handled inside GetMessageW, which goes on waiting for a posted message.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 9);
    sender.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, 205);
    EXPECT_EQ(received().back().message, k_add);
}

TEST_F(WindowThreadTest, AWaitingSenderHandlesSendsToItself)
{
    HWND mine = make_window();
    std::atomic<HWND> theirs { nullptr };
    std::thread other([&] {
        HWND window = CreateWindowExW(0, class_name.c_str(), u"other", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        theirs = window;
        MSG msg {};
        // Sends back to the first thread while that one waits in its own send to us.
        while (!PeekMessageW(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE))
            std::this_thread::yield();
        LRESULT inner = SendMessageW(mine, k_add, 1, 0);
        PostMessageW(mine, WM_USER + 8, static_cast<WPARAM>(inner), 0);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(window);
    });
    while (!theirs)
        std::this_thread::yield();
    PostMessageW(theirs, WM_USER + 7, 0, 0);
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, mine, WM_USER + 8, WM_USER + 8));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(SendMessageW(theirs, k_add, 3, 0), 6);
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    other.join();
    EXPECT_FALSE(IsWindow(theirs));
}

TEST_F(WindowThreadTest, ASendToAThreadThatEndsFails)
{
    std::atomic<HWND> theirs { nullptr };
    std::atomic<bool> ending { false };
    std::thread other([&] {
        theirs = CreateWindowExW(0, class_name.c_str(), u"other", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        while (!ending)
            std::this_thread::yield();
    });
    while (!theirs)
        std::this_thread::yield();
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ending = true;
    });
    EXPECT_EQ(SendMessageW(theirs, k_add, 3, 0), 0); // the thread ended without taking it
    other.join();
    sender.join();
    EXPECT_FALSE(IsWindow(theirs)); // its windows ended with it
}

} // namespace
} // namespace test
