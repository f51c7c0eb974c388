// Cross-thread messages: other threads have a handler run on the thread that owns a
// MessageScheduler. Each thread has at most one, found through a thread-local slot. A
// ThreadMessage is one registered handler with an id; posting it sends message 0x407 with the id
// to the owner (its window once it has one, else its thread's queue), whose dispatch runs the
// handler and then signals the message's event.
#pragma once

#include <foundation/lock/event.h>

#include <device/window.h>

#include <atomic>
#include <map>

class ThreadMessage;

// What a ThreadMessage runs on the owner thread.
class ThreadMessageHandler {
public:
    virtual ~ThreadMessageHandler() = default;
    virtual void on_thread_message(ThreadMessage& message) = 0;
};

class MessageScheduler {
public:
    static constexpr UINT thread_message = 0x407;

    // Takes the calling thread's slot (a second scheduler on a thread is fatal) and makes sure the
    // thread has a message queue before anything is posted to it.
    MessageScheduler();
    // Fatal while messages are still registered; frees the thread's slot.
    ~MessageScheduler();

    MessageScheduler(MessageScheduler const&) = delete;
    MessageScheduler& operator=(MessageScheduler const&) = delete;

    // The calling thread's scheduler, or null.
    static MessageScheduler* current();

    // Registration gives the message the next id; ids are never reused.
    void add(ThreadMessage& message);
    void remove(ThreadMessage const& message);
    // From any thread: announces the message to the owner.
    void post(ThreadMessage const& message) const;
    // On the owner thread, with every message the owner receives: a 0x407 of a registered id
    // runs its handler, then sets its event unless the handler removed the message. True when a
    // handler ran.
    bool dispatch(UINT message, WPARAM wparam, LPARAM lparam);

    // Posts go to this window from now on (the window host's main window).
    void set_owner_window(HWND window) { m_owner_window.store(window); }
    HWND owner_window() const { return m_owner_window.load(); }
    DWORD owner_thread() const { return m_owner_thread; }
    bool is_registered(int id) const { return m_messages.count(id) != 0; }

private:
    int m_next_id { 0 };
    std::map<int, ThreadMessage*> m_messages;
    DWORD m_owner_thread;
    // Read by posting threads while the owner sets it.
    std::atomic<HWND> m_owner_window { nullptr };
};

class ThreadMessage {
public:
    // Registers with the calling thread's scheduler; a thread without one is a fatal error. The
    // event starts signalled: no post is outstanding.
    explicit ThreadMessage(ThreadMessageHandler& handler);
    ~ThreadMessage();

    ThreadMessage(ThreadMessage const&) = delete;
    ThreadMessage& operator=(ThreadMessage const&) = delete;

    // Auto-reset: a poster waits on it until the handler has run.
    Event& event() { return m_event; }
    MessageScheduler& scheduler() const { return *m_scheduler; }
    int id() const { return m_id; }
    ThreadMessageHandler& handler() const { return m_handler; }

private:
    friend class MessageScheduler;

    Event m_event;
    MessageScheduler* m_scheduler;
    int m_id { -1 };
    ThreadMessageHandler& m_handler;
};
