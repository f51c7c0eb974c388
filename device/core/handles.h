// The handle table: every kernel-style handle of the process (files, finds, events, keys) is an
// entry here, so a stale or forged handle is refused instead of dereferenced.
#pragma once

#include <device/base.h>

#include <memory>

namespace device::detail {

class HandleObject {
public:
    virtual ~HandleObject() = default;
    // Find handles and registry keys have their own close calls; CloseHandle refuses them.
    virtual bool closes_with_close_handle() const { return true; }
};

// Other objects WaitForSingleObject can wait on (processes, mutexes), signalled once done.
class Waitable : public HandleObject {
public:
    // True when signalled within the time (INFINITE waits for ever).
    virtual bool wait(DWORD milliseconds) = 0;
    // WaitForSingleObject's result: WAIT_OBJECT_0 or WAIT_TIMEOUT, or another (WAIT_ABANDONED).
    virtual DWORD wait_result(DWORD milliseconds) { return wait(milliseconds) ? 0 : 258; }
};

HANDLE add_handle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> find_handle(HANDLE handle);
// Removes the entry; the object lives on while someone still uses it. False when unknown.
bool remove_handle(HANDLE handle);
void clear_handles();

template<typename T>
std::shared_ptr<T> find_handle_as(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(find_handle(handle));
}

// Removes the entry only when it holds a T (CloseHandle must not close a find handle).
template<typename T>
bool remove_handle_as(HANDLE handle)
{
    if (!find_handle_as<T>(handle))
        return false;
    return remove_handle(handle);
}

} // namespace device::detail
