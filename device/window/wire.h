// The frames of window messages between processes. The bytes come from another process, so
// reading checks every length before it is used. Internal to device/.
#pragma once

#include <cstdint>
#include <vector>

namespace device::detail {

enum class FrameKind : std::uint32_t { post = 1, send = 2, reply = 3 };

struct Frame {
    FrameKind kind = FrameKind::post;
    std::uint32_t message = 0;
    std::uint64_t sequence = 0;
    std::uint64_t window = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0; // the result in a reply
    std::uint32_t error = 0;
    std::vector<std::uint8_t> data; // WM_COPYDATA's bytes
};

constexpr std::size_t k_max_frame_data = 1 << 20;

std::vector<std::uint8_t> encode_frame(Frame const& frame);

// Collects bytes from a stream and cuts them into frames.
class FrameReader {
public:
    enum class Result { frame, more, bad };
    // Reads what the socket has (once); false at the end of the stream or on an error.
    bool fill(int fd);
    Result next(Frame& frame);

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;
};

// Writes all bytes (no SIGPIPE); false when the peer is gone.
bool write_all(int fd, std::vector<std::uint8_t> const& bytes);

} // namespace device::detail
