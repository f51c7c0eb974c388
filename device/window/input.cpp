#include "input.h"

#include <device/aygshell.h>
#include <device/time.h>

#include <set>

namespace device::detail {
namespace {

constexpr WPARAM mk_lbutton = 0x0001;

struct InputState {
    bool pen_down = false;
    std::set<UINT> keys_down;
};

// Guarded by the window lock, as every caller holds it.
InputState& input_state()
{
    static InputState state;
    return state;
}

POINT client_point(HWND handle, LONG x, LONG y)
{
    POINT origin = screen_origin_locked(handle);
    return POINT { x - origin.x, y - origin.y };
}

// The topmost visible child (the newest) under the point, in depth, or the window itself.
HWND pen_target(HWND handle, LONG x, LONG y)
{
    auto& state = window_state();
    for (int depth = 0; depth < 64; ++depth) {
        POINT client = client_point(handle, x, y);
        HWND inner = nullptr;
        for (auto const& [value, child] : state.windows) {
            RECT const& r = child->rect;
            if (!child->destroyed && child->parent == handle && (child->style & WS_CHILD) && (child->style & WS_VISIBLE)
                && client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
                inner = child->handle;
        }
        if (!inner)
            return handle;
        handle = inner;
    }
    return handle;
}

// The window itself, or the thread's focus window when that is the window or inside it.
HWND key_target(Window& window, ThreadQueue& queue)
{
    for (HWND handle = queue.focus; handle;) {
        if (handle == window.handle)
            return queue.focus;
        auto inner = find_window_locked(handle);
        handle = inner ? inner->parent : nullptr;
    }
    return window.handle;
}

void queue_message(ThreadQueue& queue, HWND window, UINT message, WPARAM wparam, LPARAM lparam, POINT point = {})
{
    queue.posted.push_back(MSG { window, message, wparam, lparam, GetTickCount(), point });
    queue.wake();
}

bool notifies(Window& window, UINT key)
{
    auto bar = window.menu_bar ? find_window_locked(window.menu_bar) : nullptr;
    if (!bar)
        return false;
    auto found = bar->key_overrides.find(key);
    return found != bar->key_overrides.end() && (found->second & SHMBOF_NOTIFY);
}

} // namespace

void input_locked(Window& window, ThreadQueue& queue, WPARAM kind, LPARAM value)
{
    auto& input = input_state();
    switch (kind) {
    case input_pen_down:
    case input_pen_move:
    case input_pen_up: {
        LONG x = static_cast<std::int16_t>(LOWORD(std::uintptr_t(value)));
        LONG y = static_cast<std::int16_t>(HIWORD(std::uintptr_t(value)));
        HWND target = queue.capture && find_window_locked(queue.capture) ? queue.capture : pen_target(window.handle, x, y);
        POINT client = client_point(target, x, y);
        LPARAM point = MAKELPARAM(WORD(client.x), WORD(client.y));
        if (kind == input_pen_down) {
            input.pen_down = true;
            queue_message(queue, target, WM_LBUTTONDOWN, mk_lbutton, point, POINT { x, y });
        } else if (kind == input_pen_move) {
            queue_message(queue, target, WM_MOUSEMOVE, input.pen_down ? mk_lbutton : 0, point, POINT { x, y });
        } else {
            input.pen_down = false;
            queue_message(queue, target, WM_LBUTTONUP, 0, point, POINT { x, y });
        }
        return;
    }
    case input_key_down:
    case input_key_up: {
        auto key = static_cast<UINT>(value & 0xFF);
        bool down = kind == input_key_down;
        bool was_down = input.keys_down.count(key) != 0;
        if (down)
            input.keys_down.insert(key);
        else
            input.keys_down.erase(key);
        if (notifies(window, key)) {
            // A press held down repeats as key messages do not: one WM_HOTKEY per press.
            if (down && was_down)
                return;
            queue_message(queue, window.handle, WM_HOTKEY, key, MAKELPARAM(down ? 0 : WORD(MOD_KEYUP), WORD(key)));
            return;
        }
        LPARAM flags = down ? (was_down ? LPARAM(0x40000001) : LPARAM(1)) : LPARAM(0xC0000001u);
        queue_message(queue, key_target(window, queue), down ? WM_KEYDOWN : WM_KEYUP, key, flags);
        return;
    }
    case input_char:
        queue_message(queue, key_target(window, queue), WM_CHAR, WPARAM(value & 0xFFFF), 1);
        return;
    default:
        return;
    }
}

} // namespace device::detail

#include "directory.h"
#include "../display/screen.h"

#include <device/window_control.h>

bool device::send_pen(HWND window, PenAction action, int x, int y)
{
    using namespace device::detail;
    WPARAM kind = action == PenAction::down ? input_pen_down : action == PenAction::move ? input_pen_move : input_pen_up;
    return PostMessageW(window, device_input_message, kind, MAKELPARAM(WORD(std::int16_t(x)), WORD(std::int16_t(y)))) != FALSE;
}

bool device::send_key(HWND window, unsigned virtual_key, bool down)
{
    using namespace device::detail;
    if (virtual_key == 0 || virtual_key > 0xFF)
        return false;
    return PostMessageW(window, device_input_message, down ? input_key_down : input_key_up, LPARAM(virtual_key)) != FALSE;
}

bool device::send_char(HWND window, char16_t character)
{
    return PostMessageW(window, device::detail::device_input_message, device::detail::input_char, LPARAM(character)) != FALSE;
}

HWND device::main_window()
{
    HWND presenter = nullptr;
    device::detail::read_screen(&presenter);
    // The screen records the top-level window of whatever painted last (a native edit box paints
    // its own frames), so this is the program's main window.
    if (presenter && IsWindow(presenter))
        return presenter;
    if (HWND foreground = GetForegroundWindow())
        return foreground;
    HWND newest = nullptr;
    for (auto const& entry : device::detail::directory_list()) {
        if (!entry.parent && (entry.style & WS_VISIBLE) && entry.class_name != u"menu_worker")
            newest = reinterpret_cast<HWND>(entry.handle);
    }
    return newest;
}
