// The per-thread last error and the generic CloseHandle.
#include "handles.h"
#include "state.h"

namespace {
thread_local DWORD t_last_error = 0;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD error) { t_last_error = error; }

BOOL CloseHandle(HANDLE handle)
{
    if (device::detail::enter("CloseHandle")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto object = device::detail::find_handle(handle);
    if (!object || !object->closes_with_close_handle()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    device::detail::remove_handle(handle);
    return TRUE;
}
