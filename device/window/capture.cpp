// The pen's capture: one window per thread takes the pen wherever it goes.
#include "core.h"

using namespace device::detail;

namespace {

// Swaps the thread's capture; the window that had it (when another) is returned.
HWND exchange_capture(HWND window)
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    HWND old = queue->capture;
    queue->capture = window;
    return old == window ? nullptr : old;
}

} // namespace

HWND SetCapture(HWND window)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto target = find_window_locked(window);
        if (!target || target->thread_id != GetCurrentThreadId())
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    }
    HWND previous = GetCapture();
    if (HWND old = exchange_capture(window))
        call_procedure(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture()
{
    // Sent before the call returns, so the loser hears of it inside the caller's own handling.
    if (HWND old = exchange_capture(nullptr))
        call_procedure(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    return queue->capture && find_window_locked(queue->capture) ? queue->capture : nullptr;
}
