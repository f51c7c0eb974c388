// One thread's queue: sent before posted, filters, WM_QUIT, WM_PAINT last, classes and windows.
#include "window_fixture.h"

#include <device/time.h>

#include <stdexcept>

namespace test {
namespace {

using WindowQueueTest = WindowTest;

TEST_F(WindowQueueTest, ClassesAreKeptAndNamedOnce)
{
    WNDCLASSW again {};
    again.lpfnWndProc = procedure;
    again.lpszClassName = u"windowtestclass"; // names compare without case
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);

    HWND window = make_window(u"Title");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(UnregisterClassW(class_name.c_str(), nullptr), FALSE); // it still has a window
    WCHAR text[40] {};
    EXPECT_EQ(GetClassNameW(window, text, 40), 15);
    EXPECT_EQ(std::u16string(text), class_name);
    EXPECT_EQ(GetWindowTextW(window, text, 3), 2); // cut to fit, terminated
    EXPECT_EQ(std::u16string(text), u"Ti");
}

TEST_F(WindowQueueTest, CreateSendsOnlyCreateAndDestroyReachesChildrenAfterTheWindow)
{
    HWND parent = make_window();
    HWND child = make_window(u"child", parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), nullptr);
    EXPECT_EQ(received_messages(), (std::vector<UINT> { WM_CREATE, WM_CREATE }));
    EXPECT_EQ(FindWindowW(class_name.c_str(), u"child"), nullptr); // children are not top-level
    EXPECT_EQ(FindWindowW(class_name.c_str(), nullptr), parent);

    PostMessageW(child, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(parent));
    auto got = received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].message, UINT(WM_DESTROY));
    EXPECT_EQ(got[2].window, parent);
    EXPECT_EQ(got[3].window, child);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(pump().empty()); // the child's posted message went with it
    EXPECT_EQ(SendMessageW(parent, k_add, 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowQueueTest, SendRunsAtOncePostWaitsInOrder)
{
    HWND window = make_window();
    EXPECT_TRUE(PostMessageW(window, WM_USER + 10, 1, 0));
    EXPECT_TRUE(PostMessageW(window, WM_USER + 11, 2, 0));
    EXPECT_EQ(SendMessageW(window, k_add, 20, 2), 42);
    EXPECT_EQ(received_messages().back(), k_add); // before either posted message
    EXPECT_EQ(pump(), (std::vector<UINT> { WM_USER + 10, WM_USER + 11 }));
}

TEST_F(WindowQueueTest, FiltersByWindowAndRange)
{
    HWND first = make_window();
    HWND second = make_window();
    PostMessageW(first, WM_USER + 1, 1, 0);
    PostMessageW(second, WM_USER + 2, 2, 0);
    PostMessageW(first, WM_USER + 3, 3, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 4, 0);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 4, WM_USER + 4, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, nullptr); // the thread's message has no window
    ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3);
    ASSERT_TRUE(GetMessageW(&msg, first, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessageW(&msg, first, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(pump(), (std::vector<UINT> { WM_USER + 2, WM_USER + 4 }));

    EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x12345), 0, 0), -1);
}

TEST_F(WindowQueueTest, AWindowFilterTakesItsChildrenToo)
{
    HWND parent = make_window();
    HWND child = make_window(u"child", parent);
    HWND other = make_window();
    // Shown without activation: only visible windows are painted.
    ShowWindow(parent, SW_SHOWNA);
    ShowWindow(child, SW_SHOWNA);
    ValidateRect(parent, nullptr);
    ValidateRect(child, nullptr);
    PostMessageW(other, WM_USER + 1, 0, 0);
    PostMessageW(child, WM_USER + 2, 0, 0);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, parent, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_FALSE(PeekMessageW(&msg, child, 0, 0, PM_REMOVE));
    InvalidateRect(child, nullptr, FALSE);
    ASSERT_TRUE(PeekMessageW(&msg, parent, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
}

TEST_F(WindowQueueTest, QuitComesWhenNothingIsPostedAndEndsAFilteredGet)
{
    HWND window = make_window();
    PostQuitMessage(7);
    PostMessageW(window, WM_USER + 1, 0, 0);
    MSG msg {};
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT); // kept by PM_NOREMOVE
    EXPECT_EQ(GetMessageW(&msg, window, WM_USER + 5, WM_USER + 5), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // once only
}

TEST_F(WindowQueueTest, PaintComesLastAndUntilValidated)
{
    HWND window = make_window();
    ShowWindow(window, SW_SHOWNA);
    InvalidateRect(window, nullptr, FALSE);
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostQuitMessage(0);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT); // not yet validated
    DispatchMessageW(&msg);           // DefWindowProcW validates
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 9, PM_REMOVE)); // out of range
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowQueueTest, ExceptionsPassThroughDispatch)
{
    HWND window = make_window();
    PostMessageW(window, k_throw, 0, 0);
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_THROW(DispatchMessageW(&msg), std::runtime_error);
    EXPECT_THROW(SendMessageW(window, k_throw, 0, 0), std::runtime_error);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowQueueTest, WindowLongsAndUserData)
{
    HWND window = make_window();
    EXPECT_EQ(SetWindowLongW(window, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), 1234);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(window));
    ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(WindowQueueTest, PostingFailsWhereNothingReceives)
{
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x12345), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    HWND window = make_window();
    COPYDATASTRUCT copy { 0, 0, nullptr };
    EXPECT_FALSE(PostMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));
}

} // namespace
} // namespace test
