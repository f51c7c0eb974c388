// Critical sections, events, waits and interlocked counts over the C++ thread library.
#include "handles.h"
#include "state.h"

#include <device/sync.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::recursive_mutex* section_lock(CRITICAL_SECTION* section)
{
    return section ? static_cast<std::recursive_mutex*>(section->lock) : nullptr;
}

class Event final : public device::detail::Waitable {
public:
    Event(bool manual_reset, bool signalled)
        : m_manual_reset(manual_reset)
        , m_signalled(signalled)
    {
    }

    void set()
    {
        std::lock_guard guard(m_lock);
        m_signalled = true;
        if (m_manual_reset)
            m_changed.notify_all();
        else
            m_changed.notify_one();
    }

    void reset()
    {
        std::lock_guard guard(m_lock);
        m_signalled = false;
    }

    // Releases the waiters of this moment (all for manual reset, one for auto) and leaves the
    // event non-signalled.
    void pulse()
    {
        std::lock_guard guard(m_lock);
        if (m_waiters > 0) {
            m_pulse_releases = m_manual_reset ? m_waiters : 1;
            ++m_pulse_generation;
            m_changed.notify_all();
        }
        m_signalled = false;
    }

    bool wait(DWORD milliseconds) override
    {
        std::unique_lock guard(m_lock);
        auto generation = m_pulse_generation;
        auto released = [&] {
            if (m_signalled)
                return true;
            return generation != m_pulse_generation && m_pulse_releases > 0;
        };
        ++m_waiters;
        bool got = true;
        if (milliseconds == INFINITE)
            m_changed.wait(guard, released);
        else
            got = m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), released);
        --m_waiters;
        if (!got)
            return false;
        if (m_signalled) {
            if (!m_manual_reset)
                m_signalled = false;
        } else {
            --m_pulse_releases;
        }
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_manual_reset;
    bool m_signalled;
    int m_waiters = 0;
    int m_pulse_releases = 0;
    unsigned m_pulse_generation = 0;
};

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    if (section)
        section->lock = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    if (!section)
        return;
    delete section_lock(section);
    section->lock = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    if (auto* lock = section_lock(section))
        lock->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    if (auto* lock = section_lock(section))
        lock->unlock();
}

HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manual_reset, BOOL initial_state, LPCWSTR name)
{
    if (device::detail::enter("CreateEventW")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Named events are not used by the program; an unnamed event is made for any name.
    return device::detail::add_handle(std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL EventModify(HANDLE handle, DWORD action)
{
    if (device::detail::enter("EventModify")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto event = device::detail::find_handle_as<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (action) {
    case EVENT_SET:
        event->set();
        return TRUE;
    case EVENT_RESET:
        event->reset();
        return TRUE;
    case EVENT_PULSE:
        event->pulse();
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (device::detail::enter("WaitForSingleObject")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    auto object = device::detail::find_handle(handle);
    if (auto waitable = std::dynamic_pointer_cast<device::detail::Waitable>(object))
        return waitable->wait_result(milliseconds);
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

LONG InterlockedIncrement(LONG volatile* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(LONG volatile* value, LONG exchange)
{
    return __atomic_exchange_n(value, exchange, __ATOMIC_SEQ_CST);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
