#include <toolkit/shell/message_scheduler.h>

#include <foundation/log/fatal.h>

#include <device/process.h>

#include <climits>

namespace {

// Taken before the entry function, so every thread finds its scheduler in the same slot.
DWORD const scheduler_slot = TlsAlloc();

} // namespace

MessageScheduler::MessageScheduler()
    : m_owner_thread(GetCurrentThreadId())
{
    if (current())
        fatal_error(u"MessageScheduler", u"MessageScheduler already instantiate");
    TlsSetValue(scheduler_slot, this);
    MSG msg {};
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

MessageScheduler::~MessageScheduler()
{
    if (!m_messages.empty())
        fatal_error(u"MessageScheduler", u"Messages are not empty");
    if (current() == this)
        TlsSetValue(scheduler_slot, nullptr);
}

MessageScheduler* MessageScheduler::current()
{
    return static_cast<MessageScheduler*>(TlsGetValue(scheduler_slot));
}

void MessageScheduler::add(ThreadMessage& message)
{
    message.m_id = m_next_id++;
    m_messages[message.m_id] = &message;
}

void MessageScheduler::remove(ThreadMessage const& message) { m_messages.erase(message.m_id); }

void MessageScheduler::post(ThreadMessage const& message) const
{
    WPARAM const id = WPARAM(message.id());
    if (HWND const window = owner_window())
        PostMessageW(window, thread_message, id, 0);
    else
        PostThreadMessageW(m_owner_thread, thread_message, id, 0);
}

bool MessageScheduler::dispatch(UINT message, WPARAM wparam, LPARAM)
{
    if (message != thread_message)
        return false;
    if (wparam > WPARAM(INT_MAX))
        return false;
    int const id = int(wparam);
    auto const found = m_messages.find(id);
    if (found == m_messages.end())
        return false;
    ThreadMessage& registered = *found->second;
    if (registered.m_scheduler != this)
        fatal_error(u"MessageScheduler", u"Messages is sent on another thread");
    registered.m_handler.on_thread_message(registered);
    // The handler may have removed (or destroyed) its message: look again before signalling.
    auto const still = m_messages.find(id);
    if (still != m_messages.end())
        still->second->m_event.set();
    return true;
}

ThreadMessage::ThreadMessage(ThreadMessageHandler& handler)
    : m_event(false)
    , m_scheduler(MessageScheduler::current())
    , m_handler(handler)
{
    if (!m_scheduler)
        fatal_error(u"ThreadMessage", u"No MessageScheduler on this thread");
    m_event.set();
    m_scheduler->add(*this);
}

ThreadMessage::~ThreadMessage() { m_scheduler->remove(*this); }
