#include "window_fixture.h"

#include <stdexcept>

namespace test {

std::mutex WindowTest::s_lock;
std::vector<Received> WindowTest::s_received;

void WindowTest::SetUp()
{
    {
        std::lock_guard<std::mutex> held(s_lock);
        s_received.clear();
    }
    WNDCLASSW window_class {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = class_name.c_str();
    ASSERT_NE(RegisterClassW(&window_class), 0);
}

void WindowTest::TearDown()
{
    for (HWND window : windows) {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    EXPECT_TRUE(UnregisterClassW(class_name.c_str(), nullptr)); // no window of the test is left
    // Leave no message of this test behind on the thread.
    MSG msg {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}

HWND WindowTest::make_window(std::u16string const& title, HWND parent)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), title.c_str(), parent ? WS_CHILD : WS_POPUP, CW_USEDEFAULT, 0,
        CW_USEDEFAULT, 0, parent, nullptr, nullptr, nullptr);
    windows.push_back(window);
    return window;
}

std::vector<Received> WindowTest::received()
{
    std::lock_guard<std::mutex> held(s_lock);
    return s_received;
}

std::vector<UINT> WindowTest::received_messages()
{
    std::vector<UINT> messages;
    for (auto const& r : received())
        messages.push_back(r.message);
    return messages;
}

std::vector<UINT> WindowTest::pump()
{
    std::vector<UINT> taken;
    MSG msg {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg.message);
        if (msg.message == WM_QUIT)
            break;
        DispatchMessageW(&msg);
    }
    return taken;
}

LRESULT WindowTest::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    {
        std::lock_guard<std::mutex> held(s_lock);
        s_received.push_back({ window, message, wparam, lparam });
    }
    if (message == k_add)
        return static_cast<LRESULT>(wparam * 2) + lparam;
    if (message == k_throw)
        throw std::runtime_error("from the procedure");
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace test
