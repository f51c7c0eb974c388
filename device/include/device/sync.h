// Locks, events and interlocked counts.
#pragma once

#include <device/base.h>

// Recursive for the owning thread. The platform's structure is opaque here: a pointer to the
// device's own lock.
struct CRITICAL_SECTION {
    void* lock;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

struct SECURITY_ATTRIBUTES;
HANDLE CreateEventW(SECURITY_ATTRIBUTES* security, BOOL manual_reset, BOOL initial_state, LPCWSTR name);
constexpr DWORD EVENT_PULSE = 1;
constexpr DWORD EVENT_RESET = 2;
constexpr DWORD EVENT_SET = 3;
BOOL EventModify(HANDLE event, DWORD action);
inline BOOL SetEvent(HANDLE event) { return EventModify(event, EVENT_SET); }
inline BOOL ResetEvent(HANDLE event) { return EventModify(event, EVENT_RESET); }

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Mutexes. A named mutex is one for every process of the device (names compare exactly); a second
// CreateMutexW of a name gives a new handle to it with GetLastError ERROR_ALREADY_EXISTS (and
// initial_owner ignored), the first sets GetLastError to 0. A mutex is recursive for its owning
// thread. WaitForSingleObject on it gives WAIT_OBJECT_0 when taken, WAIT_TIMEOUT, or
// WAIT_ABANDONED when its owner ended (process or thread) without releasing it: the caller then
// owns it. ReleaseMutex fails (ERROR_NOT_OWNER) for a thread that does not own it. CloseHandle of
// an owner's last handle does not release it.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* security, BOOL initial_owner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
constexpr DWORD ERROR_NOT_OWNER = 288;

LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* value, LONG exchange);

void Sleep(DWORD milliseconds);
