// Host errno values as the platform's error codes.
#pragma once

#include <device/base.h>

namespace device::detail {

DWORD error_from_errno(int host_error);
// SetLastError(error_from_errno(errno)) and FALSE, for the services' failure paths.
BOOL fail_with_errno();
// SetLastError(error) and FALSE.
BOOL fail_with(DWORD error);

} // namespace device::detail
