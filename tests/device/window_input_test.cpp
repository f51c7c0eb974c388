// Painting, characters, the pen's capture, geometry, activation and the phone's input.
#include "window_fixture.h"

#include <device/aygshell.h>
#include <device/control.h>
#include <device/gdi.h>
#include <device/modules.h>
#include <device/window_control.h>

#include <algorithm>

namespace test {
namespace {

using WindowInputTest = WindowTest;

std::vector<Received> of_message(std::vector<Received> const& all, UINT message)
{
    std::vector<Received> found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found), [&](Received const& r) { return r.message == message; });
    return found;
}

TEST_F(WindowInputTest, BeginPaintValidatesSoOnePaintComesPerInvalidation)
{
    // A procedure that paints through BeginPaint and EndPaint only, never DefWindowProcW.
    static int paints = 0;
    paints = 0;
    auto paint_only = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_PAINT)
            return DefWindowProcW(w, m, wp, lp);
        ++paints;
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(w, &paint);
        EXPECT_NE(dc, nullptr);
        EndPaint(w, &paint);
        return 0;
    };
    WNDCLASSW painter {};
    painter.lpfnWndProc = paint_only;
    painter.lpszClassName = u"PaintOnly";
    ASSERT_NE(RegisterClassW(&painter), 0);
    HWND painted = CreateWindowExW(0, u"PaintOnly", u"", WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(painted, nullptr);
    InvalidateRect(painted, nullptr, FALSE);
    auto first = pump();
    EXPECT_EQ(std::count(first.begin(), first.end(), WM_PAINT), 1);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(pump().empty()); // validated: no second WM_PAINT
    InvalidateRect(painted, nullptr, FALSE);
    pump();
    EXPECT_EQ(paints, 2);
    PAINTSTRUCT paint {};
    ASSERT_NE(BeginPaint(painted, &paint), nullptr);
    EXPECT_EQ(paint.rcPaint.right, 100);
    EXPECT_EQ(paint.rcPaint.bottom, 50);
    EXPECT_TRUE(EndPaint(painted, &paint));
    DestroyWindow(painted);
    UnregisterClassW(u"PaintOnly", nullptr);
}

TEST_F(WindowInputTest, TranslateMessageMakesEachCharacterOnceAndFirst)
{
    HWND window = make_window();
    PostMessageW(window, WM_KEYDOWN, '7', 1);
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_KEYUP, '7', LPARAM(0xC0000001u));
    PostMessageW(window, WM_KEYDOWN, VK_LEFT, 1); // no character
    PostMessageW(window, WM_KEYDOWN, 'Q', 1);
    MSG msg {};
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT> { WM_KEYDOWN, WM_CHAR, WM_USER, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR }));
    auto chars = of_message(received(), WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, WPARAM('7'));
    EXPECT_EQ(chars[1].wparam, WPARAM('q'));
    // Dispatching a key without translating gives no character at all.
    PostMessageW(window, WM_KEYDOWN, '8', 1);
    EXPECT_EQ(pump(), (std::vector<UINT> { WM_KEYDOWN }));
}

TEST_F(WindowInputTest, ReleasingTheCaptureSendsCaptureChangedBeforeItReturns)
{
    HWND window = make_window();
    HWND other = make_window(u"other");
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_TRUE(of_message(received(), WM_CAPTURECHANGED).empty());
    EXPECT_EQ(SetCapture(other), window); // the old holder is told, with the new one
    auto changed = of_message(received(), WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].window, window);
    EXPECT_EQ(changed[0].lparam, reinterpret_cast<LPARAM>(other));
    EXPECT_TRUE(ReleaseCapture());
    changed = of_message(received(), WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 2u); // sent, not posted: here already
    EXPECT_EQ(changed[1].window, other);
    EXPECT_EQ(changed[1].lparam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(ReleaseCapture()); // nobody had it: nobody is told
    EXPECT_EQ(of_message(received(), WM_CAPTURECHANGED).size(), 2u);
}

TEST_F(WindowInputTest, ThePenGoesToTheCaptureInClientCoordinatesWithItsTime)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), u"", WS_VISIBLE, 0, 40, 200, 300, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    ASSERT_TRUE(device::send_pen(window, device::PenAction::down, 10, 50));
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(msg.lParam, MAKELPARAM(10, 10)); // the window starts 40 rows down
    EXPECT_EQ(GetMessageTime(), msg.time);
    HWND other = make_window(u"other");
    SetCapture(other);
    device::send_pen(window, device::PenAction::move, -5, 30);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(static_cast<std::int16_t>(LOWORD(std::uintptr_t(msg.lParam))), -5);
    ReleaseCapture();
    device::send_pen(window, device::PenAction::up, 20, 60);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, UINT(WM_LBUTTONUP));
}

TEST_F(WindowInputTest, KeysRepeatWithBitThirtyAndOverriddenSoftKeysComeAsHotKeys)
{
    HWND window = make_window();
    device::send_key(window, VK_TSOFT1, true);
    device::send_key(window, '5', true);
    device::send_key(window, '5', true);
    device::send_key(window, '5', false);
    SHMENUBARINFO bar {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = window;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    EXPECT_EQ(SHFindMenuBar(window), bar.hwndMB);
    LPARAM both = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
    EXPECT_EQ(SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TSOFT2, both), 0);
    EXPECT_EQ(SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TSOFT2, both), 3); // the bits it had
    device::send_key(window, VK_TSOFT2, true);
    device::send_key(window, VK_TSOFT2, false);
    device::send_key(window, VK_TSOFT1, false); // not overridden: a key message
    pump();
    auto all = received();
    std::vector<std::pair<UINT, LPARAM>> keys;
    for (auto const& r : all) {
        if (r.message == WM_KEYDOWN || r.message == WM_KEYUP || r.message == WM_HOTKEY)
            keys.emplace_back(r.message, r.lparam);
    }
    std::vector<std::pair<UINT, LPARAM>> expected {
        { WM_KEYDOWN, 1 }, { WM_KEYDOWN, 1 }, { WM_KEYDOWN, 0x40000001 }, { WM_KEYUP, LPARAM(0xC0000001u) },
        { WM_HOTKEY, MAKELPARAM(0, VK_TSOFT2) }, { WM_HOTKEY, MAKELPARAM(MOD_KEYUP, VK_TSOFT2) },
        { WM_KEYUP, LPARAM(0xC0000001u) },
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(of_message(all, WM_HOTKEY)[0].wparam, WPARAM(VK_TSOFT2));
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(bar.hwndMB)); // the bar ends with its owner
}

TEST_F(WindowInputTest, MoveWindowKeepsTheRectangleAndTellsAChange)
{
    HWND window = make_window();
    ShowWindow(window, SW_SHOWNA); // only a visible window is painted
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 0);
    ASSERT_TRUE(MoveWindow(window, 0, 52, 480, 536, TRUE));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.top, 52);
    EXPECT_EQ(rect.bottom, 588);
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(rect.bottom, 536);
    MoveWindow(window, 0, 52, 480, 536, FALSE); // no change: no message
    auto all = received_messages();
    EXPECT_EQ(std::count(all.begin(), all.end(), WM_MOVE), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), WM_SIZE), 1);
    auto painted = pump();
    EXPECT_EQ(std::count(painted.begin(), painted.end(), WM_PAINT), 1); // the repaint asked for
    EXPECT_FALSE(GetWindowRect(nullptr, &rect));
}

TEST_F(WindowInputTest, ShowingActivatesAndMinimizingDeactivates)
{
    HWND first = make_window(u"first");
    HWND second = make_window(u"second");
    ShowWindow(first, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), first);
    ShowWindow(second, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), second);
    std::vector<std::pair<HWND, WORD>> activations;
    for (auto const& r : of_message(received(), WM_ACTIVATE))
        activations.emplace_back(r.window, LOWORD(r.wparam));
    std::vector<std::pair<HWND, WORD>> expected { { first, WA_ACTIVE }, { first, WA_INACTIVE }, { second, WA_ACTIVE } };
    EXPECT_EQ(activations, expected);
    EXPECT_TRUE(SetForegroundWindow(second));
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_TRUE(ShowWindow(second, SW_MINIMIZE)); // it was visible
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(of_message(received(), WM_ACTIVATE).back().wparam, WPARAM(WA_INACTIVE));
    EXPECT_TRUE(IsWindowEnabled(first));
    EnableWindow(first, FALSE);
    EXPECT_FALSE(IsWindowEnabled(first));
}

TEST_F(WindowInputTest, ResourcesModuleAndVersion)
{
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(u"phone.dll"), nullptr); // not loaded
    HMODULE phone = LoadLibraryW(u"phone.dll");
    EXPECT_EQ(GetModuleHandleW(u"PHONE.DLL"), phone);
    FreeLibrary(phone);
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(116)), nullptr);
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);

    OSVERSIONINFOW version {};
    EXPECT_FALSE(GetVersionExW(&version)); // no size
    version.dwOSVersionInfoSize = sizeof version;
    device::set_config("os_version", "5.2.21234");
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 2u);
    EXPECT_EQ(version.dwBuildNumber, 21234u);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_CE);
}

TEST_F(WindowInputTest, TheTestControlClearsWindowsAndClassesForASecondStart)
{
    HWND window = make_window();
    SetCapture(window);
    PostMessageW(window, WM_USER, 0, 0);
    device::destroy_process_windows();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(pump().empty());
    auto got = received_messages();
    EXPECT_EQ(got.back(), UINT(WM_DESTROY)); // destroyed as DestroyWindow does
    WNDCLASSW again {};
    again.lpfnWndProc = procedure;
    again.lpszClassName = class_name.c_str();
    EXPECT_NE(RegisterClassW(&again), 0); // the class is gone, so it registers anew
}

} // namespace
} // namespace test
