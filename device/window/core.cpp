// The process's window state, the thread queues and how sent messages are run and completed.
#include "core.h"
#include "input.h"
#include "directory.h"

#include "../core/clock.h"

#include <device/time.h>

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace device::detail {

ThreadQueue::ThreadQueue()
    : wake_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ThreadQueue::~ThreadQueue()
{
    if (wake_fd >= 0)
        ::close(wake_fd);
}

void ThreadQueue::wake() const
{
    std::uint64_t one = 1;
    while (::write(wake_fd, &one, sizeof one) < 0 && errno == EINTR) { }
}

void ThreadQueue::drain_wake() const
{
    std::uint64_t count = 0;
    while (::read(wake_fd, &count, sizeof count) < 0 && errno == EINTR) { }
}

WindowState& window_state()
{
    // Never destroyed: listener threads and thread-exit hooks may still reach it at exit.
    static auto* state = new WindowState;
    return *state;
}

std::shared_ptr<Window> find_window_locked(HWND window)
{
    auto& state = window_state();
    auto found = state.windows.find(handle_value(window));
    if (found == state.windows.end() || found->second->destroyed)
        return nullptr;
    return found->second;
}

std::shared_ptr<ThreadQueue> find_queue_locked(DWORD thread_id)
{
    auto& state = window_state();
    auto found = state.queues.find(thread_id);
    return found == state.queues.end() ? nullptr : found->second;
}

namespace {

// Removes the thread's queue when the thread ends; messages still sent to it fail.
struct QueueOwner {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner()
    {
        if (!queue)
            return;
        // The thread's windows end with it.
        std::vector<std::uintptr_t> ended;
        auto& state = window_state();
        {
            std::lock_guard<std::mutex> held(state.lock);
            for (auto it = state.windows.begin(); it != state.windows.end();) {
                if (it->second->thread_id == queue->thread_id) {
                    it->second->destroyed = true;
                    ended.push_back(it->first);
                    it = state.windows.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto handle : ended)
            directory_remove(handle);
        std::lock_guard<std::mutex> held(state.lock);
        queue->alive = false;
        for (auto& message : queue->sent) {
            message->error = ERROR_INVALID_WINDOW_HANDLE;
            message->done = true;
            if (message->reply)
                message->reply(0, message->error);
            else if (message->sender)
                message->sender->wake();
        }
        queue->sent.clear();
        queue->connections.clear(); // their senders see the end and fail
        state.queues.erase(queue->thread_id);
    }
};

// A move of the test clock may make timers due: every waiting thread looks again.
void wake_every_queue()
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    for (auto const& [id, queue] : state.queues)
        queue->wake();
}

} // namespace

std::shared_ptr<ThreadQueue> current_queue()
{
    static bool const hooked = (on_tick_offset_change(wake_every_queue), true);
    (void)hooked;
    thread_local QueueOwner owner;
    if (!owner.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->thread_id = GetCurrentThreadId();
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        state.queues[queue->thread_id] = queue;
        owner.queue = queue;
    }
    return owner.queue;
}

bool post_local(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto target = find_window_locked(window);
    if (!target)
        return false;
    auto queue = find_queue_locked(target->thread_id);
    if (!queue)
        return false;
    if (message == device_input_message) {
        input_locked(*target, *queue, wparam, lparam);
        return true;
    }
    queue->posted.push_back(MSG { window, message, wparam, lparam, GetTickCount(), {} });
    queue->wake();
    return true;
}

bool is_window_of_process(HWND window)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    return find_window_locked(window) != nullptr;
}

void post_front_locked(ThreadQueue& queue, MSG const& msg)
{
    queue.posted.push_front(msg);
    queue.wake();
}

void forget_window_locked(ThreadQueue& queue, HWND window)
{
    if (queue.capture == window)
        queue.capture = nullptr;
    if (queue.focus == window)
        queue.focus = nullptr;
    if (queue.active == window)
        queue.active = nullptr;
}

void send_to_thread_locked(ThreadQueue& target, std::shared_ptr<SentMessage> message)
{
    target.sent.push_back(std::move(message));
    target.wake();
}

void run_sent_message(std::unique_lock<std::mutex>& held, SentMessage& message)
{
    held.unlock();
    LRESULT result = 0;
    DWORD error = 0;
    COPYDATASTRUCT copy {};
    LPARAM lparam = message.lparam;
    if (message.message == WM_COPYDATA && message.reply) {
        copy.dwData = message.copy_tag;
        copy.cbData = static_cast<DWORD>(message.copy_data.size());
        copy.lpData = message.copy_data.empty() ? nullptr : message.copy_data.data();
        lparam = reinterpret_cast<LPARAM>(&copy);
    }
    try {
        result = call_procedure(message.window, message.message, message.wparam, lparam);
    } catch (...) {
        // The sender is told before the exception goes on through the receiver's call.
        held.lock();
        message.error = ERROR_INVALID_FUNCTION;
        message.done = true;
        if (message.reply)
            message.reply(0, message.error);
        else if (message.sender)
            message.sender->wake();
        throw;
    }
    if (result == 0 && !IsWindow(message.window))
        error = ERROR_INVALID_WINDOW_HANDLE;
    held.lock();
    message.result = result;
    message.error = error;
    message.done = true;
    if (message.reply)
        message.reply(result, error);
    else if (message.sender)
        message.sender->wake();
}

void handle_sent_messages(std::unique_lock<std::mutex>& held, ThreadQueue& queue)
{
    while (!queue.sent.empty()) {
        auto message = queue.sent.front();
        queue.sent.pop_front();
        run_sent_message(held, *message);
    }
}

LRESULT call_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    WNDPROC procedure = nullptr;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto target = find_window_locked(window);
        if (!target)
            return 0;
        procedure = target->procedure;
    }
    return procedure ? procedure(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

} // namespace device::detail

DWORD GetCurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}
