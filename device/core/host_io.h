// Whole transfers at an offset of a host file, retried across interruptions and short counts.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace device::detail {

// Bytes moved (fewer than asked only at the end of the file), or -1 with errno set.
ssize_t read_at(int fd, void* buffer, std::size_t count, off_t offset);
// Bytes moved (all of them), or -1 with errno set; a full disk gives ENOSPC.
ssize_t write_at(int fd, const void* buffer, std::size_t count, off_t offset);

} // namespace device::detail
