// Where windows are: their rectangles and moving them.
#include "core.h"

#include "../core/state.h"

using namespace device::detail;

namespace {

bool read_rect(HWND handle, RECT& rect)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    if (!window)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    rect = window->rect;
    return true;
}

} // namespace

namespace device::detail {

POINT screen_origin_locked(HWND handle)
{
    POINT origin {};
    for (int depth = 0; handle && depth < 64; ++depth) {
        auto window = find_window_locked(handle);
        if (!window)
            break;
        origin.x += window->rect.left;
        origin.y += window->rect.top;
        handle = window->parent;
    }
    return origin;
}

HWND top_level_locked(HWND handle)
{
    auto window = find_window_locked(handle);
    for (int depth = 0; window && (window->style & WS_CHILD) && window->parent && depth < 64; ++depth) {
        auto parent = find_window_locked(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

} // namespace device::detail

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    if (!rect)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    if (!window)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    POINT origin = screen_origin_locked(handle);
    *rect = RECT { origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
        origin.y + window->rect.bottom - window->rect.top };
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point)
{
    if (!point)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    if (!find_window_locked(handle))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    POINT origin = screen_origin_locked(handle);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    RECT outer {};
    if (!rect)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (!read_rect(window, outer))
        return FALSE;
    *rect = RECT { 0, 0, outer.right - outer.left, outer.bottom - outer.top };
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    if (enter("MoveWindow"))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    bool moved = false;
    bool sized = false;
    bool focused = false;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        width = std::max(width, 0);
        height = std::max(height, 0);
        RECT const old = window->rect;
        moved = old.left != x || old.top != y;
        sized = old.right - old.left != width || old.bottom - old.top != height;
        window->rect = RECT { x, y, x + width, y + height };
        focused = window->has_focus;
    }
    if (focused && (moved || sized))
        publish(handle);
    if (moved)
        call_procedure(handle, WM_MOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
    if (sized)
        call_procedure(handle, WM_SIZE, 0, MAKELPARAM(WORD(width), WORD(height)));
    if (repaint)
        InvalidateRect(handle, nullptr, TRUE);
    return TRUE;
}
