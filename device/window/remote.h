// Messages to windows of other processes over each process's Unix socket. Internal to device/.
#pragma once

#include "directory.h"

namespace device::detail {

// Queues the message at the window's owner; false (GetLastError set) when that process is gone.
bool remote_post(DirectoryEntry const& target, UINT message, WPARAM wparam, LPARAM lparam);
// Waits for the owner to handle the message, handling messages sent to this thread meanwhile.
// False (GetLastError set) when the window or its process is gone, or (ERROR_TIMEOUT) when no
// answer came within `timeout_ms` of the tick count (INFINITE: no limit).
bool remote_send(DirectoryEntry const& target, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result,
    DWORD timeout_ms = INFINITE);

// Starts this process's listener on `name` (once per registration); stop_listener ends it.
bool start_listener(std::string const& name);
void stop_listener();

} // namespace device::detail
