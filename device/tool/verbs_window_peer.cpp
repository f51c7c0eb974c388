// `device window-peer CLASS TITLE` (tests only, not listed): another process with a top-level
// window that pumps messages, so tests reach a window across processes. Prints "window HANDLE"
// once the window exists, then a line for each message it is told to report and for each
// WM_ACTIVATE ("activate 0" or "activate 1").
#include "verb.h"

#include <device/window.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace device::tool {
namespace {

constexpr UINT k_add = WM_USER + 1;     // sent: returns wparam * 2 + lparam
constexpr UINT k_report = WM_USER + 2;  // posted: prints "posted WPARAM LPARAM"
constexpr UINT k_die = WM_USER + 3;     // sent: the process ends without replying
constexpr UINT k_send_back = WM_USER + 4; // sent: sends k_add (wparam, 1) to window lparam and returns its result
constexpr UINT k_show = WM_USER + 6;    // posted: shows the window
constexpr UINT k_front = WM_USER + 7;   // posted: brings the window to the foreground

LRESULT peer_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case k_add:
        return static_cast<LRESULT>(wparam * 2) + lparam;
    case k_report:
        std::printf("posted %llu %lld\n", static_cast<unsigned long long>(wparam), static_cast<long long>(lparam));
        std::fflush(stdout);
        return 0;
    case k_die:
        std::fflush(stdout);
        ::_exit(3);
    case k_send_back:
        return SendMessageW(reinterpret_cast<HWND>(lparam), k_add, wparam, 1);
    case k_show:
        ShowWindow(window, SW_SHOW);
        return 0;
    case k_front:
        SetForegroundWindow(window);
        return 0;
    case WM_ACTIVATE:
        // Every activation change, for the tests of activation across processes.
        std::printf("activate %u\n", unsigned(LOWORD(wparam)));
        std::fflush(stdout);
        return 0;
    case WM_COPYDATA: {
        auto const* copy = reinterpret_cast<COPYDATASTRUCT const*>(lparam);
        std::u16string text(static_cast<char16_t const*>(copy->lpData), copy->cbData / 2);
        std::string narrow(text.begin(), text.end());
        std::printf("copydata %llu %s\n", static_cast<unsigned long long>(copy->dwData), narrow.c_str());
        std::fflush(stdout);
        return static_cast<LRESULT>(copy->cbData);
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

int window_peer(Args const& args)
{
    if (args.size() != 2)
        return usage_error("window-peer CLASS TITLE");
    std::u16string class_name(args[0].begin(), args[0].end());
    std::u16string title(args[1].begin(), args[1].end());
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = peer_procedure;
    window_class.lpszClassName = class_name.c_str();
    if (!RegisterClassW(&window_class))
        return usage_error("cannot register the class");
    HWND window = CreateWindowExW(0, class_name.c_str(), title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return usage_error("cannot create the window");
    std::printf("window %llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    MSG msg {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

Verb const g_window_peer("window-peer", "", window_peer);

} // namespace
} // namespace device::tool
