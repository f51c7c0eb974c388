// A connection from another process's sender, read by the listener or by the thread it was
// handed to. Internal to device/.
#pragma once

#include "core.h"
#include "wire.h"

#include <mutex>

namespace device::detail {

struct ServerConnection {
    int fd = -1;
    std::mutex write_lock; // replies come from whichever thread handled the send
    FrameReader reader;    // used by one reader at a time: the listener, then the adopting thread
    ~ServerConnection();

    void reply(std::uint64_t sequence, LRESULT result, DWORD error);
};

// Reads what the connection has and hands each frame to its window's thread. False when the
// connection ended or sent something that is not a frame. `thread` is set to the thread that
// owns the window of the last frame (0 when there was none).
bool read_connection(std::shared_ptr<ServerConnection> const& connection, DWORD& thread);

} // namespace device::detail
