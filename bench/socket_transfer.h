// Whole frames over a socket: the round-trip benchmark and its peer program both use it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// Writes or reads all `count` bytes; false when the other end is gone.
inline bool transfer(int fd, void* bytes, std::size_t count, bool write)
{
    auto* at = static_cast<std::uint8_t*>(bytes);
    while (count) {
        ssize_t done = write ? ::write(fd, at, count) : ::read(fd, at, count);
        if (done <= 0)
            return false;
        at += done;
        count -= std::size_t(done);
    }
    return true;
}

} // namespace bench
