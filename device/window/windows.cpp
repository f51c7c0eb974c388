// Window classes, creating and destroying windows, and their attributes.
#include "core.h"
#include "directory.h"

#include "../core/letter_case.h"
#include "../core/state.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

using namespace device::detail;

namespace {

std::u16string text_of(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

DirectoryEntry entry_of(Window const& window)
{
    DirectoryEntry entry;
    entry.handle = handle_value(window.handle);
    entry.token = process_token();
    entry.pid = ::getpid();
    entry.thread_id = window.thread_id;
    entry.parent = handle_value(window.parent);
    entry.style = window.style;
    entry.class_name = window.window_class->name;
    entry.title = window.title;
    if (auto queue = find_queue_locked(window.thread_id))
        entry.active = queue->active == window.handle;
    if (window.has_focus) {
        entry.focus = true;
        POINT origin = screen_origin_locked(window.handle);
        entry.screen_rect = RECT { origin.x, origin.y, origin.x + window.rect.right - window.rect.left,
            origin.y + window.rect.bottom - window.rect.top };
        entry.focus_text = is_edit_locked(window) ? window.edit_text : window.title;
        entry.selection_start = window.selection_start;
        entry.selection_end = window.selection_end;
    }
    return entry;
}

std::shared_ptr<WindowClass const> edit_class()
{
    auto made = std::make_shared<WindowClass>();
    made->name = u"Edit";
    made->folded = fold(made->name);
    made->procedure = edit_procedure;
    return made;
}

// An Edit box of this process: its text is what GetWindowTextW reads.
bool is_local_edit(HWND handle)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    return window && is_edit_locked(*window);
}

int copy_text(std::u16string const& text, LPWSTR out, int chars)
{
    if (!out || chars <= 0)
        return 0;
    auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(chars - 1));
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return static_cast<int>(count);
}

} // namespace

namespace device::detail {

void publish(HWND handle)
{
    DirectoryEntry entry;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return;
        entry = entry_of(*window);
    }
    directory_write(entry);
}

void publish_focus(HWND old_focus, HWND new_focus)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (auto window = find_window_locked(old_focus))
            window->has_focus = false;
        if (auto window = find_window_locked(new_focus))
            window->has_focus = true;
    }
    if (old_focus)
        publish(old_focus);
    if (new_focus)
        publish(new_focus);
}

void publish_edit_state(HWND edit, std::u16string const& text, DWORD start, DWORD end)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(edit);
        if (!window)
            return;
        bool changed = window->edit_text != text || window->selection_start != start || window->selection_end != end;
        window->edit_text = text;
        window->selection_start = start;
        window->selection_end = end;
        if (!changed || !window->has_focus)
            return;
    }
    publish(edit);
}

} // namespace device::detail

ATOM RegisterClassW(const WNDCLASSW* window_class)
{
    if (enter("RegisterClassW"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
    if (!window_class || !window_class->lpszClassName || !window_class->lpszClassName[0] || !window_class->lpfnWndProc)
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    auto made = std::make_shared<WindowClass>();
    made->name = window_class->lpszClassName;
    made->folded = fold(made->name);
    made->style = window_class->style;
    made->procedure = window_class->lpfnWndProc;
    made->instance = window_class->hInstance;
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    if (state.classes.count(made->folded))
        return SetLastError(ERROR_CLASS_ALREADY_EXISTS), 0;
    state.classes[made->folded] = made;
    return static_cast<ATOM>(0xC000 + state.classes.size() % 0x3FFF);
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE)
{
    if (!class_name)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto folded = fold(class_name);
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto found = state.classes.find(folded);
    if (found == state.classes.end())
        return SetLastError(ERROR_CLASS_DOES_NOT_EXIST), FALSE;
    for (auto const& [handle, window] : state.windows) {
        if (!window->destroyed && window->window_class == found->second)
            return SetLastError(ERROR_CLASS_HAS_WINDOWS), FALSE;
    }
    state.classes.erase(found);
    return TRUE;
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    if (enter("CreateWindowExW"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    if (!class_name)
        return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
    if ((style & WS_CHILD) && !parent)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    if (parent && !IsWindow(parent))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    auto queue = current_queue();
    auto window = std::make_shared<Window>();
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto found = state.classes.find(fold(class_name));
        if (found == state.classes.end() && fold(class_name) == fold(u"Edit"))
            found = state.classes.emplace(fold(u"Edit"), edit_class()).first;
        if (found == state.classes.end())
            return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), nullptr;
        window->window_class = found->second;
        window->procedure = found->second->procedure;
    }
    window->handle = handle_of(allocate_handle());
    window->style = style;
    window->ex_style = ex_style;
    window->title = text_of(title);
    window->parent = parent;
    window->thread_id = queue->thread_id;
    window->id = (style & WS_CHILD) ? static_cast<LONG>(reinterpret_cast<std::intptr_t>(menu)) : 0;
    int left = x == CW_USEDEFAULT ? 0 : x;
    int top = x == CW_USEDEFAULT ? 0 : y;
    int cx = width == CW_USEDEFAULT ? 0 : std::max(width, 0);
    int cy = width == CW_USEDEFAULT ? 0 : std::max(height, 0);
    window->rect = RECT { left, top, left + cx, top + cy };
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        state.windows[handle_value(window->handle)] = window;
    }
    publish(window->handle);
    // A new top-level window goes in front of the others.
    if (!parent)
        directory_raise(handle_value(window->handle));

    CREATESTRUCTW create {};
    create.lpCreateParams = parameter;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.x = x == CW_USEDEFAULT ? 0 : x;
    create.y = y;
    create.cx = width == CW_USEDEFAULT ? 0 : width;
    create.cy = height;
    create.style = static_cast<LONG>(style);
    create.lpszName = title;
    create.lpszClass = class_name;
    create.dwExStyle = ex_style;
    if (call_procedure(window->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window->handle);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A top-level window made visible at once is activated and comes to the foreground, as one
    // shown with ShowWindow would.
    if (!parent && (style & WS_VISIBLE))
        SetForegroundWindow(window->handle);
    return window->handle;
}

BOOL DestroyWindow(HWND handle)
{
    std::vector<HWND> children;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        if (window->thread_id != GetCurrentThreadId())
            return SetLastError(ERROR_ACCESS_DENIED), FALSE;
        for (auto const& [value, other] : state.windows) {
            if (!other->destroyed && (other->parent == handle || other->owner == handle))
                children.push_back(other->handle);
        }
    }
    // The window first, then its children, each while it still exists.
    call_procedure(handle, WM_DESTROY, 0, 0);
    HWND focus_to_parent = nullptr;
    for (HWND child : children)
        DestroyWindow(child);
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return TRUE; // destroyed again from its own WM_DESTROY
        window->destroyed = true;
        state.windows.erase(handle_value(handle));
        if (auto queue = find_queue_locked(window->thread_id)) {
            bool had_focus = queue->focus == handle;
            forget_window_locked(*queue, handle);
            // The focus goes back to the parent when it is still there.
            if (had_focus && window->parent) {
                if (auto parent = find_window_locked(window->parent)) {
                    queue->focus = window->parent;
                    parent->has_focus = true;
                    focus_to_parent = window->parent;
                }
            }
            auto& posted = queue->posted;
            posted.erase(std::remove_if(posted.begin(), posted.end(), [&](MSG const& m) { return m.hwnd == handle; }), posted.end());
            auto& timers = queue->timers;
            timers.erase(std::remove_if(timers.begin(), timers.end(), [&](Timer const& t) { return t.window == handle; }), timers.end());
        }
    }
    directory_remove(handle_value(handle));
    leave_foreground(handle);
    if (focus_to_parent)
        publish(focus_to_parent);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    if (!handle)
        return FALSE;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (find_window_locked(handle))
            return TRUE;
    }
    DirectoryEntry entry;
    return directory_read(handle_value(handle), entry) && entry.token != registered_token() ? TRUE : FALSE;
}

LONG GetWindowLongW(HWND handle, int index)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    if (!window)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    switch (index) {
    case GWL_USERDATA: return window->user_data;
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->ex_style);
    case GWL_ID: return window->id;
    default: return SetLastError(ERROR_INVALID_PARAMETER), 0;
    }
}

LONG SetWindowLongW(HWND handle, int index, LONG value)
{
    LONG previous = 0;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
        switch (index) {
        case GWL_USERDATA: previous = window->user_data; window->user_data = value; return previous;
        case GWL_ID: previous = window->id; window->id = value; return previous;
        case GWL_EXSTYLE: previous = static_cast<LONG>(window->ex_style); window->ex_style = static_cast<DWORD>(value); return previous;
        case GWL_STYLE: previous = static_cast<LONG>(window->style); window->style = static_cast<DWORD>(value); break;
        default: return SetLastError(ERROR_INVALID_PARAMETER), 0;
        }
    }
    publish(handle);
    return previous;
}

namespace {

// A window of this process or, failing that, of another process through the directory.
bool describe(HWND handle, DirectoryEntry& entry)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (auto window = find_window_locked(handle)) {
            entry = entry_of(*window);
            return true;
        }
    }
    if (handle && directory_read(handle_value(handle), entry) && entry.token != registered_token())
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

HWND GetParent(HWND handle)
{
    DirectoryEntry entry;
    return describe(handle, entry) ? handle_of(entry.parent) : nullptr;
}

int GetClassNameW(HWND handle, LPWSTR name, int chars)
{
    DirectoryEntry entry;
    return describe(handle, entry) ? copy_text(entry.class_name, name, chars) : 0;
}

int GetWindowTextW(HWND handle, LPWSTR text, int chars)
{
    if (is_local_edit(handle))
        return text && chars > 0 ? int(SendMessageW(handle, WM_GETTEXT, WPARAM(chars), reinterpret_cast<LPARAM>(text))) : 0;
    DirectoryEntry entry;
    return describe(handle, entry) ? copy_text(entry.title, text, chars) : 0;
}

int GetWindowTextLengthW(HWND handle)
{
    if (is_local_edit(handle))
        return int(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
    DirectoryEntry entry;
    return describe(handle, entry) ? int(entry.title.size()) : 0;
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text)
{
    if (is_local_edit(handle))
        return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        window->title = text_of(text);
    }
    publish(handle);
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* process_id)
{
    DirectoryEntry entry;
    if (!describe(handle, entry))
        return 0;
    if (process_id)
        *process_id = static_cast<DWORD>(entry.pid);
    return entry.thread_id;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title)
{
    auto folded = class_name ? fold(class_name) : std::u16string();
    for (auto const& entry : directory_list()) {
        if (entry.parent)
            continue;
        if (class_name && fold(entry.class_name) != folded)
            continue;
        if (title && entry.title != title)
            continue;
        return handle_of(entry.handle);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    if (!callback)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    // Front to back, as the phone goes.
    for (auto const& entry : directory_z_order()) {
        if (!callback(handle_of(entry.handle), parameter))
            break;
    }
    return TRUE;
}

BOOL IsWindowVisible(HWND handle)
{
    DirectoryEntry entry;
    return describe(handle, entry) && (entry.style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle)
{
    DirectoryEntry entry;
    return describe(handle, entry) && !(entry.style & WS_DISABLED) ? TRUE : FALSE;
}
