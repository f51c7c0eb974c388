// Sending, posting and fetching messages: the queue order, filters, WM_QUIT, WM_PAINT, WM_TIMER.
#include "core.h"
#include "directory.h"
#include "remote.h"

#include "../display/screen.h"

#include "../core/state.h"

#include <device/time.h>

#include <algorithm>
#include <cerrno>

using namespace device::detail;

namespace {

bool in_range(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The filter takes its window and every descendant of it (the lock held).
bool window_matches(HWND handle, HWND filter)
{
    for (int depth = 0; handle && depth < 64; ++depth) {
        if (!filter || handle == filter)
            return true;
        auto window = find_window_locked(handle);
        handle = window ? window->parent : nullptr;
    }
    return !filter;
}

enum class Fetch { message, quit, none };

thread_local DWORD t_message_time = 0; // of the message the thread last took off its queue

// One look at the queue after the sent messages ran (the lock held). `timeout_ms` is set to the
// time until the nearest timer is due when nothing was found.
Fetch fetch_locked(ThreadQueue& queue, MSG& msg, HWND filter, UINT first, UINT last, bool remove, int& timeout_ms)
{
    auto& posted = queue.posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (window_matches(it->hwnd, filter) && in_range(it->message, first, last)) {
            msg = *it;
            if (remove) {
                posted.erase(it);
                note_posted_activation_locked(queue, msg);
            }
            return Fetch::message;
        }
    }
    if (queue.quit) {
        msg = MSG { nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0, GetTickCount(), {} };
        if (remove)
            queue.quit = false;
        return Fetch::quit;
    }
    if (in_range(WM_PAINT, first, last)) {
        for (auto const& [value, window] : window_state().windows) {
            // A hidden (or minimised) window is not painted until it shows again.
            if (!window->destroyed && window->invalid && (window->style & WS_VISIBLE) && window->thread_id == queue.thread_id
                && window_matches(window->handle, filter)) {
                msg = MSG { window->handle, WM_PAINT, 0, 0, GetTickCount(), {} };
                return Fetch::message;
            }
        }
    }
    timeout_ms = -1;
    if (in_range(WM_TIMER, first, last)) {
        DWORD now = GetTickCount();
        for (auto& timer : queue.timers) {
            if (!window_matches(timer.window, filter))
                continue;
            auto left = static_cast<std::int32_t>(timer.due - now);
            if (left <= 0) {
                msg = MSG { timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), now, {} };
                if (remove)
                    timer.due = now + timer.elapse;
                return Fetch::message;
            }
            if (timeout_ms < 0 || left < timeout_ms)
                timeout_ms = left;
        }
    }
    return Fetch::none;
}

// GetMessageW and PeekMessageW: -1 for a bad filter window, else 1 when a message was taken.
int take_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait, bool& quit)
{
    auto queue = current_queue();
    auto& state = window_state();
    std::unique_lock<std::mutex> held(state.lock);
    if (filter) {
        auto window = find_window_locked(filter);
        if (!window || window->thread_id != queue->thread_id)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), -1;
    }
    if (!wait && !queue->connections.empty()) {
        held.unlock();
        wait_for_input(*queue, 0);
        held.lock();
    }
    for (;;) {
        handle_sent_messages(held, *queue);
        int timeout_ms = -1;
        MSG found {};
        Fetch fetched = fetch_locked(*queue, found, filter, first, last, remove, timeout_ms);
        if (fetched != Fetch::none) {
            *msg = found;
            if (remove && found.message == WM_ACTIVATE && found.hwnd) {
                held.unlock();
                publish(found.hwnd);
                // Sent away by the Home key: nothing is in front, and whatever this program
                // presented since then gives way to the desktop again.
                if (LOWORD(found.wParam) == WA_INACTIVE && !GetForegroundWindow())
                    device::detail::show_desktop();
                held.lock();
            }
            if (remove)
                t_message_time = found.time;
            quit = fetched == Fetch::quit;
            return 1;
        }
        if (!wait)
            return 0;
        held.unlock();
        wait_for_input(*queue, timeout_ms);
        held.lock();
    }
}

// Where a window lives: this process (with its thread's queue), another process, or nowhere.
struct Route {
    std::shared_ptr<Window> window;
    std::shared_ptr<ThreadQueue> queue;
    DirectoryEntry remote;
    bool is_remote = false;
};

// `confirm`: a remembered window of another process is looked up again (posts get no answer).
bool route(HWND handle, Route& to, bool confirm)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (auto window = find_window_locked(handle)) {
            to.window = window;
            to.queue = find_queue_locked(window->thread_id);
            if (to.queue)
                return true;
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
        }
    }
    if (handle && remote_owner(handle_value(handle), to.remote, confirm)) {
        to.is_remote = true;
        return true;
    }
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
}

} // namespace

BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last)
{
    if (!msg)
        return SetLastError(ERROR_INVALID_PARAMETER), -1;
    bool quit = false;
    int taken = take_message(msg, window, first, last, true, true, quit);
    if (taken < 0)
        return -1;
    return quit || msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove)
{
    if (!msg)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    bool quit = false;
    return take_message(msg, window, first, last, (remove & PM_REMOVE) != 0, false, quit) > 0 ? TRUE : FALSE;
}

namespace {

// Milliseconds left until `deadline` on the tick count (at least 1 while not passed), -1 for no
// limit, 0 once passed.
int time_left(bool limited, DWORD deadline)
{
    if (!limited)
        return -1;
    auto const left = static_cast<std::int32_t>(deadline - GetTickCount());
    return left > 0 ? left : 0;
}

// Sends and waits, handling messages sent to this thread meanwhile; false (GetLastError set)
// when the window is gone or, with a limit, the owner did not answer in time.
bool send_and_wait(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool limited, DWORD timeout_ms,
    LRESULT& result)
{
    result = 0;
    Route to;
    if (!route(window, to, false))
        return false;
    DWORD const deadline = GetTickCount() + timeout_ms;
    if (to.is_remote)
        return remote_send(to.remote, message, wparam, lparam, result, limited ? timeout_ms : INFINITE);
    auto own = current_queue();
    if (to.queue == own) {
        result = call_procedure(window, message, wparam, lparam);
        return true;
    }

    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wparam = wparam;
    sent->lparam = lparam;
    sent->sender = own;
    auto& state = window_state();
    std::unique_lock<std::mutex> held(state.lock);
    if (!to.queue->alive)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    send_to_thread_locked(*to.queue, sent);
    while (!sent->done) {
        handle_sent_messages(held, *own);
        if (sent->done)
            break;
        int const left = time_left(limited, deadline);
        if (left == 0)
            return SetLastError(ERROR_TIMEOUT), false; // the owner handles it when it gets to it
        held.unlock();
        wait_for_input(*own, left);
        held.lock();
    }
    result = sent->result;
    if (sent->error)
        SetLastError(sent->error);
    return true;
}

} // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (enter("SendMessageW"))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    LRESULT result = 0;
    return send_and_wait(window, message, wparam, lparam, false, 0, result) ? result : 0;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT, UINT timeout_ms,
    DWORD_PTR* result)
{
    if (result)
        *result = 0;
    if (enter("SendMessageTimeoutW"))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    LRESULT answer = 0;
    if (!send_and_wait(window, message, wparam, lparam, true, timeout_ms, answer))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (enter("PostMessageW"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    if (!window)
        return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
    if (message == WM_COPYDATA)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE; // its data would not outlive the call
    Route to;
    if (!route(window, to, true))
        return FALSE;
    if (to.is_remote)
        return remote_post(to.remote, message, wparam, lparam) ? TRUE : FALSE;
    if (!post_local(window, message, wparam, lparam))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    return TRUE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (enter("PostThreadMessageW"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    if (thread_id == GetCurrentThreadId())
        current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto queue = find_queue_locked(thread_id);
    if (!queue)
        return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;
    queue->posted.push_back(MSG { nullptr, message, wparam, lparam, GetTickCount(), {} });
    queue->wake();
    return TRUE;
}

namespace {

// The character a key types, or 0. There is no shift state: letters are small.
char16_t typed_character(WPARAM key)
{
    if (key >= '0' && key <= '9')
        return char16_t(key);
    if (key >= 'A' && key <= 'Z')
        return char16_t(key - 'A' + 'a');
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return char16_t('0' + (key - VK_NUMPAD0));
    switch (key) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case VK_SPACE:
        return u' ';
    case VK_MULTIPLY:
    case VK_TSTAR:
        return u'*';
    case VK_TPOUND:
        return u'#';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    default:
        return 0;
    }
}

} // namespace

// WM_CHAR is queued first, so it is the next message the thread takes.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP))
        return FALSE;
    char16_t typed = msg->message == WM_KEYDOWN ? typed_character(msg->wParam) : 0;
    if (typed) {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(msg->hwnd);
        auto queue = window ? find_queue_locked(window->thread_id) : nullptr;
        if (queue)
            post_front_locked(*queue, MSG { msg->hwnd, WM_CHAR, typed, msg->lParam, msg->time, msg->pt });
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with a procedure calls it, a thread timer (no window) too.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return call_procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT:
        return SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lparam));
    case WM_GETTEXT:
        return GetWindowTextW(window, reinterpret_cast<LPWSTR>(lparam), static_cast<int>(wparam));
    case WM_GETTEXTLENGTH: {
        WCHAR text[1024];
        return GetWindowTextW(window, text, 1024);
    }
    default:
        return 0;
    }
}

void PostQuitMessage(int exit_code)
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    queue->quit = true;
    queue->quit_code = exit_code;
    queue->wake();
}

DWORD GetMessageTime() { return t_message_time; }

namespace {

BOOL set_invalid(HWND handle, bool invalid)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    if (!window)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    window->invalid = invalid;
    if (invalid) {
        if (auto queue = find_queue_locked(window->thread_id))
            queue->wake();
    }
    return TRUE;
}

} // namespace

BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return set_invalid(window, true); }
BOOL ValidateRect(HWND window, const RECT*) { return set_invalid(window, false); }

BOOL UpdateWindow(HWND handle)
{
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto window = find_window_locked(handle);
        if (!window)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
        if (!window->invalid)
            return TRUE;
    }
    call_procedure(handle, WM_PAINT, 0, 0);
    return TRUE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure)
{
    if (enter("SetTimer"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
    std::shared_ptr<ThreadQueue> queue;
    auto& state = window_state();
    if (!window) {
        queue = current_queue();
    }
    std::lock_guard<std::mutex> held(state.lock);
    if (window) {
        auto target = find_window_locked(window);
        if (!target || target->thread_id != GetCurrentThreadId())
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
        queue = find_queue_locked(target->thread_id);
        if (!queue)
            return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    } else if (id == 0) {
        // A timer without a window gets a new id of its own.
        id = 1;
        while (std::any_of(queue->timers.begin(), queue->timers.end(), [&](Timer const& t) { return !t.window && t.id == id; }))
            ++id;
    }
    Timer timer { window, id, elapse_ms, GetTickCount() + elapse_ms, procedure };
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
        [&](Timer const& t) { return t.window == window && t.id == id; });
    if (existing != queue->timers.end())
        *existing = timer;
    else
        queue->timers.push_back(timer);
    queue->wake();
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    auto queue = current_queue();
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto& timers = queue->timers;
    auto found = std::find_if(timers.begin(), timers.end(), [&](Timer const& t) { return t.window == window && t.id == id; });
    if (found == timers.end())
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    timers.erase(found);
    return TRUE;
}
