// Share modes across every open of a file, in this process and in the device's other processes.
//
// Each open marks what it does and what it refuses with shared OFD locks on four bytes far past
// any real data of the file: "reads", "writes", "refuses readers", "refuses writers". A new open
// tests the opposite bytes for locks held by other open descriptions (OFD locks of two opens
// conflict even inside one process) before it marks its own. A lock on system/run/share.lock
// makes the test and the marking one step for all processes of the device.
#pragma once

#include <device/base.h>

namespace device::detail {

// Checks `fd`'s file against the opens present and marks this open. False (with
// ERROR_SHARING_VIOLATION set) when it conflicts. The marks last until `fd`
// is closed.
bool claim_share(int fd, DWORD access, DWORD share);

// True when any open of the file at `host_path` exists (a delete or rename must fail then).
bool file_in_use(const char* host_path);

} // namespace device::detail
