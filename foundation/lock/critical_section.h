// The system's lock: recursive for the owning thread, like the platform's critical sections.
#pragma once

#include <device/sync.h>

#include <memory>

class CriticalSection {
public:
    CriticalSection();
    // Must not be held by anyone when destroyed.
    ~CriticalSection();
    CriticalSection(CriticalSection const&) = delete;
    CriticalSection& operator=(CriticalSection const&) = delete;

    void enter();
    void leave();

private:
    std::unique_ptr<CRITICAL_SECTION> m_section;
};

// Leaves a lock on every way out of a block. Made right after entering the lock:
//     lock.enter();
//     ScopedLock guard(lock);
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& entered) : m_lock(&entered) { }
    ~ScopedLock() { m_lock->leave(); }
    ScopedLock(ScopedLock const&) = delete;
    ScopedLock& operator=(ScopedLock const&) = delete;

private:
    CriticalSection* m_lock;
};
