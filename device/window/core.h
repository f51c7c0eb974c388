// The process's windows, classes and thread queues, all guarded by one lock. Internal to device/.
#pragma once

#include <device/window.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace device::detail {

struct WindowClass {
    std::u16string name;
    std::u16string folded; // the name compared case-insensitively
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass const> window_class;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    std::u16string title;
    HWND parent = nullptr;
    DWORD thread_id = 0;
    LONG user_data = 0;
    LONG id = 0;
    RECT rect {};           // screen coordinates for top-level windows, else the parent's client
    HWND owner = nullptr;   // an owned top-level window (the menu bar) ends with its owner
    HWND menu_bar = nullptr;
    std::map<UINT, WORD> key_overrides; // of a menu bar: SHCMBM_OVERRIDEKEY bits by virtual key
    DWORD full_screen = 0;  // the last SHFullScreen state
    bool invalid = false;
    bool destroyed = false;
    // The window directory's focus lines: whether it has its thread's focus, and an Edit's text
    // and selection as it last painted.
    bool has_focus = false;
    std::u16string edit_text;
    DWORD selection_start = 0;
    DWORD selection_end = 0;
};

struct ThreadQueue;
struct ServerConnection;

// A message sent to another thread: the sender waits until `done`. A sender in another process
// gets the result through `reply` instead of a waiting queue.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    std::vector<std::uint8_t> copy_data; // WM_COPYDATA's bytes when they came from elsewhere
    ULONG_PTR copy_tag = 0;
    LRESULT result = 0;
    DWORD error = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
    std::function<void(LRESULT, DWORD)> reply;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    DWORD due = 0;
    TIMERPROC procedure = nullptr;
};

struct ThreadQueue {
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(ThreadQueue const&) = delete;
    ThreadQueue& operator=(ThreadQueue const&) = delete;

    DWORD thread_id = 0;
    int wake_fd = -1; // an eventfd: written whenever something arrives for this thread
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    bool quit = false;
    int quit_code = 0;
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    bool alive = true;
    // Connections from other processes whose messages are all for this thread's windows: the
    // thread reads them itself while it waits, so a message takes no detour through the listener.
    std::vector<std::shared_ptr<ServerConnection>> connections;

    void wake() const;
    void drain_wake() const;
};

struct WindowState {
    std::mutex lock;
    std::map<std::u16string, std::shared_ptr<WindowClass const>> classes; // by folded name
    std::map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

WindowState& window_state();

inline std::uintptr_t handle_value(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
inline HWND handle_of(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

// With the lock held: the window of this process, or null.
std::shared_ptr<Window> find_window_locked(HWND window);
// With the lock held: the queue of a thread of this process, or null.
std::shared_ptr<ThreadQueue> find_queue_locked(DWORD thread_id);
// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> current_queue();

// Hands a message to a window of this process: posted (queued) or sent (waits when `sender` is
// given). Used by the calls and by the listener for messages from other processes.
bool post_local(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void send_to_thread_locked(ThreadQueue& target, std::shared_ptr<SentMessage> message);

// Handles every message sent to the calling thread; the lock is released while each runs.
void handle_sent_messages(std::unique_lock<std::mutex>& held, ThreadQueue& queue);
// Runs one sent message on the calling thread and completes it.
void run_sent_message(std::unique_lock<std::mutex>& held, SentMessage& message);

// Waits (the lock not held) until something arrives for the thread, `timeout_ms` passes (-1: no
// limit) or `extra_fd` becomes readable, which the result tells; reads the thread's connections.
bool wait_for_input(ThreadQueue& queue, int timeout_ms, int extra_fd = -1);

// The procedure of a window of this process (null when it is gone).
LRESULT call_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Whether the window is one of this process's (takes the lock).
bool is_window_of_process(HWND window);

// Writes the window's entry in the window directory again after a change of its attributes.
void publish(HWND window);
// The thread's focus moved: the directory entries of both windows are written again.
void publish_focus(HWND old_focus, HWND new_focus);
// An Edit's text and selection for the directory, written when it has the focus and they changed.
void publish_edit_state(HWND edit, std::u16string const& text, DWORD start, DWORD end);

// Queues a message at the front of a thread's posted messages (the lock held), for WM_CHAR after
// its key.
void post_front_locked(ThreadQueue& queue, MSG const& msg);

// Forgets a window in the thread state that refers to it (capture, focus, activation), the lock
// held; the window is going away.
void forget_window_locked(ThreadQueue& queue, HWND window);

// The window is no longer in front (hidden, minimised, destroyed): when it was the foreground
// window, the device has none and the screen shows the desktop.
void leave_foreground(HWND window);
// A WM_ACTIVATE posted from another process reaches its window's thread (the lock held): the
// thread's active window follows it, so a later activation is told again.
void note_posted_activation_locked(ThreadQueue& queue, MSG const& msg);

// The screen position of the window's top-left corner (the lock held).
POINT screen_origin_locked(HWND window);
// The top-level window a child lies in (the window itself when it is not a child), the lock held;
// null when the window is not this process's.
HWND top_level_locked(HWND window);

// The Edit control's procedure (the system class "Edit", registered on its first use), and
// whether the window is an Edit box of this process (the lock held).
LRESULT edit_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
bool is_edit_locked(Window const& window);

} // namespace device::detail
