// The peer of the message round-trip benchmark: a window pumped by its main thread, and a thread
// that answers on the socket it got as file descriptor 3. The window's handle goes first on the
// socket; the program ends when its window is closed or the socket's other end is.
#include "socket_transfer.h"

#include <device/window.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <thread>

namespace {

constexpr UINT k_add = WM_USER + 1;
constexpr std::size_t k_frame = 56; // the size of a message frame and of its reply
constexpr int k_socket = 3;

LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == k_add)
        return static_cast<LRESULT>(wparam) + lparam;
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool transfer(void* bytes, std::size_t count, bool write) { return bench::transfer(k_socket, bytes, count, write); }

} // namespace

int main()
{
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = u"BenchPeer";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, u"BenchPeer", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    auto value = reinterpret_cast<std::uintptr_t>(window);
    if (!window || !transfer(&value, sizeof value, true))
        return 1;
    std::thread echo([] {
        std::array<std::uint8_t, k_frame> frame {};
        while (transfer(frame.data(), frame.size(), false) && transfer(frame.data(), frame.size(), true)) { }
        ::_exit(0); // the benchmark closed its end: it is over
    });
    echo.detach();
    MSG msg {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
