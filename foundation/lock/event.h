// An unnamed event, initially not signalled: the system's only cross-thread signal.
#pragma once

#include <device/sync.h>

class Event {
public:
    explicit Event(bool manual_reset);
    ~Event();
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    void set();
    // Waits without a time limit; the wait result (WAIT_OBJECT_0, or WAIT_FAILED).
    DWORD wait();

    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle;
};
