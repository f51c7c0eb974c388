// "testwindow.exe" (tests only): a small program of the phone with a full-screen window, a menu
// bar with both soft keys overridden and a back buffer, so tests can drive the device's input and
// screen as they drive Parvela. Started with "gdi" it paints through WM_PAINT and BitBlt instead of
// the direct display. Each message it takes is one line of DEVICE_ROOT/testwindow.log; what it
// draws: a blue screen, a white 20 × 20 square centred where the pen went down, yellow 3 × 3 dots
// where it moved, and a red band on the top 10 rows after a key.
#include "verb.h"

#include <device/aygshell.h>
#include <device/control.h>
#include <device/display.h>
#include <device/gdi.h>
#include <device/modules.h>
#include <device/window.h>

#include <cstdio>
#include <memory>
#include <string>

namespace device::tool {
namespace {

constexpr std::uint16_t blue = 0x001F;
constexpr std::uint16_t white = 0xFFFF;
constexpr std::uint16_t yellow = 0xFFE0;
constexpr std::uint16_t red = 0xF800;

struct TestWindow {
    std::FILE* log = nullptr;
    std::unique_ptr<Display> display;
    std::unique_ptr<GdiPixelBuffer> gdi_buffer;
    PixelBuffer* canvas = nullptr;
    HWND window = nullptr;
    bool gdi = false;
};
TestWindow g_app;

void note(char const* format, long long a = 0, long long b = 0)
{
    std::fprintf(g_app.log, format, a, b);
    std::fputc('\n', g_app.log);
    std::fflush(g_app.log);
}

void fill(int x, int y, int width, int height, std::uint16_t pixel)
{
    PixelBuffer* canvas = g_app.canvas;
    for (int row = std::max(y, 0); row < std::min(y + height, canvas->height); ++row) {
        auto* line = reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(canvas->pixels) + row * canvas->pitch);
        for (int column = std::max(x, 0); column < std::min(x + width, canvas->width); ++column)
            line[column] = pixel;
    }
}

void show()
{
    if (g_app.display) {
        g_app.display->begin_frame();
        g_app.display->swap(0);
    } else {
        InvalidateRect(g_app.window, nullptr, FALSE);
    }
}

LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto x = static_cast<std::int16_t>(LOWORD(std::uintptr_t(lparam)));
    auto y = static_cast<std::int16_t>(HIWORD(std::uintptr_t(lparam)));
    switch (message) {
    case WM_LBUTTONDOWN:
        note("pen down %lld %lld", x, y);
        SetCapture(window);
        fill(x - 10, y - 10, 20, 20, white);
        show();
        return 0;
    case WM_MOUSEMOVE:
        note("pen move %lld %lld", x, y);
        fill(x - 1, y - 1, 3, 3, yellow);
        show();
        return 0;
    case WM_LBUTTONUP:
        note("pen up %lld %lld", x, y);
        ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        note("capture changed");
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        note(message == WM_KEYDOWN ? "key down %lld %lld" : "key up %lld %lld", static_cast<long long>(wparam),
            (lparam >> 30) & 1);
        if (message == WM_KEYDOWN) {
            fill(0, 0, g_app.canvas->width, 10, red);
            show();
        }
        return 0;
    case WM_CHAR:
        note("char %lld", static_cast<long long>(wparam));
        return 0;
    case WM_HOTKEY:
        note("hotkey %lld %lld", HIWORD(std::uintptr_t(lparam)), LOWORD(std::uintptr_t(lparam)));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(window, &paint);
        if (g_app.gdi_buffer)
            BitBlt(dc, 0, 0, g_app.gdi_buffer->width, g_app.gdi_buffer->height, g_app.gdi_buffer->dc(), 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        note("paint");
        return 0;
    }
    case WM_CLOSE:
        note("close");
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

int test_window(Args const& args)
{
    // The starter's output stays free: whoever reads it is not held up by this program.
    std::freopen("/dev/null", "w", stdout);
    g_app.gdi = !args.empty() && args[0] == "gdi";
    g_app.log = std::fopen((device::root() + "/testwindow.log").c_str(), "a");
    if (!g_app.log)
        return 1;
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = u"TestWindowClass";
    if (!RegisterClassW(&window_class))
        return 1;
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    g_app.window = CreateWindowExW(0, u"TestWindowClass", u"Test window", WS_VISIBLE, 0, 0, width, height, nullptr,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!g_app.window)
        return 1;
    SHMENUBARINFO bar {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = g_app.window;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    if (SHCreateMenuBar(&bar)) {
        LPARAM both = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
        SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TSOFT1, both);
        SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TSOFT2, both);
    }
    if (g_app.gdi) {
        g_app.gdi_buffer = create_gdi_pixel_buffer(width, height);
        g_app.canvas = g_app.gdi_buffer.get();
    } else {
        DisplayParameters parameters;
        g_app.display = Display::Create(g_app.window, parameters);
        g_app.canvas = g_app.display ? g_app.display->back_buffer() : nullptr;
    }
    if (!g_app.canvas)
        return 1;
    SetForegroundWindow(g_app.window);
    fill(0, 0, width, height, blue);
    show();
    note("window %lld", static_cast<long long>(reinterpret_cast<std::uintptr_t>(g_app.window)));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    note("quit");
    std::fclose(g_app.log);
    return 0;
}

Program const g_test_window("testwindow.exe", test_window);

} // namespace
} // namespace device::tool
