#include <foundation/lock/event.h>

Event::Event(bool manual_reset)
    : m_handle(CreateEventW(nullptr, manual_reset ? TRUE : FALSE, FALSE, nullptr))
{
}

Event::~Event()
{
    if (m_handle)
        CloseHandle(m_handle);
}

void Event::set()
{
    EventModify(m_handle, EVENT_SET);
}

DWORD Event::wait()
{
    return WaitForSingleObject(m_handle, INFINITE);
}
