// Show state, activation, focus and the device's foreground window.
//
// Each thread has one active window. The foreground window is the device's: it is kept under
// system/run/ so that every process sees the same one, and a window of another process that loses
// it is told with a posted WM_ACTIVATE (posted, so a busy process never stalls the caller).
#include "core.h"
#include "directory.h"

#include "../core/state.h"
#include "../display/screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace device::detail;

namespace {

std::string foreground_path()
{
    auto dir = system_dir();
    return dir.empty() ? dir : dir + "/run/foreground";
}

std::uintptr_t read_foreground()
{
    auto path = foreground_path();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[32] = {};
    auto count = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return count > 0 ? std::uintptr_t(std::strtoull(text, nullptr, 10)) : 0;
}

void write_foreground(std::uintptr_t handle)
{
    auto path = foreground_path();
    if (path.empty())
        return;
    auto temporary = path + "." + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    auto text = std::to_string(handle);
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

bool is_local(HWND handle)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    return find_window_locked(handle) != nullptr;
}

// Makes the window the calling thread's active one, telling the old and the new (sent).
void activate(HWND window)
{
    HWND old = nullptr;
    {
        auto queue = current_queue();
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        old = queue->active;
        if (old == window)
            return;
        queue->active = window;
        if (window)
            queue->focus = window;
    }
    // The window activated comes to the front.
    if (window)
        directory_raise(handle_value(window));
    if (old)
        publish(old);
    if (window)
        publish(window);
    if (old && IsWindow(old))
        call_procedure(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    if (window)
        call_procedure(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

// The window leaves the foreground and activation (minimized or hidden).
void deactivate(HWND window)
{
    bool was_active = false;
    {
        auto queue = current_queue();
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        was_active = queue->active == window;
        if (was_active)
            queue->active = nullptr;
    }
    leave_foreground(window);
    if (was_active)
        publish(window);
    if (was_active)
        call_procedure(window, WM_ACTIVATE, WA_INACTIVE, 0);
}

bool is_top_level(HWND handle)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    return window && !window->parent;
}

} // namespace

namespace device::detail {

void leave_foreground(HWND window)
{
    if (!window || read_foreground() != handle_value(window))
        return;
    write_foreground(0);
    show_desktop();
}

void note_posted_activation_locked(ThreadQueue& queue, MSG const& msg)
{
    if (msg.message != WM_ACTIVATE)
        return;
    if (LOWORD(msg.wParam) == WA_INACTIVE) {
        if (queue.active == msg.hwnd)
            queue.active = nullptr;
    } else {
        queue.active = msg.hwnd;
        queue.focus = queue.focus ? queue.focus : msg.hwnd;
    }
}

} // namespace device::detail

BOOL ShowWindow(HWND handle, int command)
{
    bool was_visible = false;
    bool hide = command == SW_HIDE || command == SW_MINIMIZE;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        was_visible = (window->style & WS_VISIBLE) != 0;
        if (hide)
            window->style &= ~WS_VISIBLE;
        else
            window->style |= WS_VISIBLE;
        if (!hide)
            window->invalid = true;
    }
    publish(handle);
    if (was_visible != !hide)
        call_procedure(handle, WM_SHOWWINDOW, hide ? FALSE : TRUE, 0);
    if (is_top_level(handle)) {
        if (hide)
            deactivate(handle);
        else if (command != SW_SHOWNA && !was_visible)
            SetForegroundWindow(handle);
    }
    return was_visible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    bool was_disabled = false;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        was_disabled = (window->style & WS_DISABLED) != 0;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    publish(handle);
    if (was_disabled == bool(enable))
        call_procedure(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled ? TRUE : FALSE;
}

HWND GetActiveWindow()
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    return queue->active && find_window_locked(queue->active) ? queue->active : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    if (!is_local(window) || !is_top_level(window))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    HWND old = GetActiveWindow();
    activate(window);
    return old;
}

HWND SetFocus(HWND window)
{
    auto queue = current_queue();
    HWND old = nullptr;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (window) {
            auto target = find_window_locked(window);
            if (!target || target->thread_id != queue->thread_id)
                return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
        }
        old = queue->focus;
        if (old == window)
            return old;
        queue->focus = window;
    }
    publish_focus(old, window);
    if (old && IsWindow(old))
        call_procedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window)
        call_procedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    return queue->focus && find_window_locked(queue->focus) ? queue->focus : nullptr;
}

BOOL SetForegroundWindow(HWND handle)
{
    if (!IsWindow(handle))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    auto old = read_foreground();
    write_foreground(handle_value(handle));
    directory_raise(handle_value(handle));
    HWND previous = handle_of(old);
    if (old && previous != handle && !is_local(previous) && IsWindow(previous))
        PostMessageW(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    if (is_local(handle)) {
        if (is_top_level(handle))
            activate(handle);
    } else {
        // The window's own process makes it active when the message arrives.
        PostMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return TRUE;
}

HWND GetForegroundWindow()
{
    HWND handle = handle_of(read_foreground());
    return handle && IsWindow(handle) ? handle : nullptr;
}

void device::show_desktop()
{
    HWND old = handle_of(read_foreground());
    write_foreground(0);
    detail::show_desktop();
    if (old && IsWindow(old))
        PostMessageW(old, WM_ACTIVATE, WA_INACTIVE, 0);
}

std::vector<device::TopLevelWindow> device::top_level_windows()
{
    auto foreground = read_foreground();
    std::vector<TopLevelWindow> windows;
    for (auto const& entry : directory_z_order()) {
        TopLevelWindow window;
        window.class_name = entry.class_name;
        window.title = entry.title;
        window.pid = entry.pid;
        window.visible = (entry.style & WS_VISIBLE) != 0;
        window.in_front = foreground != 0 && entry.handle == foreground;
        window.active = entry.active;
        windows.push_back(std::move(window));
    }
    return windows;
}
