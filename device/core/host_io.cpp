#include "host_io.h"

#include <cerrno>
#include <unistd.h>

namespace device::detail {

ssize_t read_at(int fd, void* buffer, std::size_t count, off_t offset)
{
    std::size_t total = 0;
    while (total < count) {
        auto got = ::pread(fd, static_cast<char*>(buffer) + total, count - total, offset + static_cast<off_t>(total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

ssize_t write_at(int fd, const void* buffer, std::size_t count, off_t offset)
{
    std::size_t total = 0;
    while (total < count) {
        auto put = ::pwrite(fd, static_cast<const char*>(buffer) + total, count - total, offset + static_cast<off_t>(total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return -1;
        if (put == 0) {
            errno = ENOSPC;
            return -1;
        }
        total += static_cast<std::size_t>(put);
    }
    return static_cast<ssize_t>(total);
}

} // namespace device::detail
