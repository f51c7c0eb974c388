// Frame layout: magic, body length, then the body: kind, message, sequence, window, wparam,
// lparam, error, data length and the data, all in the host's byte order (both ends are one host).
#include "wire.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace device::detail {
namespace {

constexpr std::uint32_t k_magic = 0x4D575650; // "PVWM"
constexpr std::size_t k_header = 8;
constexpr std::size_t k_fixed_body = 4 + 4 + 8 + 8 + 8 + 8 + 4 + 4;

template <typename T> void put(std::vector<std::uint8_t>& out, T value)
{
    auto at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T> T get(std::uint8_t const*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

std::vector<std::uint8_t> encode_frame(Frame const& frame)
{
    std::vector<std::uint8_t> out;
    out.reserve(k_header + k_fixed_body + frame.data.size());
    put<std::uint32_t>(out, k_magic);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(k_fixed_body + frame.data.size()));
    put<std::uint32_t>(out, static_cast<std::uint32_t>(frame.kind));
    put<std::uint32_t>(out, frame.message);
    put<std::uint64_t>(out, frame.sequence);
    put<std::uint64_t>(out, frame.window);
    put<std::uint64_t>(out, frame.wparam);
    put<std::int64_t>(out, frame.lparam);
    put<std::uint32_t>(out, frame.error);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(frame.data.size()));
    out.insert(out.end(), frame.data.begin(), frame.data.end());
    return out;
}

bool FrameReader::fill(int fd)
{
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    std::uint8_t chunk[4096];
    for (;;) {
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            m_buffer.insert(m_buffer.end(), chunk, chunk + got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

FrameReader::Result FrameReader::next(Frame& frame)
{
    std::size_t available = m_buffer.size() - m_start;
    if (available < k_header)
        return Result::more;
    std::uint8_t const* at = m_buffer.data() + m_start;
    if (get<std::uint32_t>(at) != k_magic)
        return Result::bad;
    std::size_t body = get<std::uint32_t>(at);
    if (body < k_fixed_body || body > k_fixed_body + k_max_frame_data)
        return Result::bad;
    if (available < k_header + body)
        return Result::more;
    auto kind = get<std::uint32_t>(at);
    if (kind < 1 || kind > 3)
        return Result::bad;
    frame.kind = static_cast<FrameKind>(kind);
    frame.message = get<std::uint32_t>(at);
    frame.sequence = get<std::uint64_t>(at);
    frame.window = get<std::uint64_t>(at);
    frame.wparam = get<std::uint64_t>(at);
    frame.lparam = get<std::int64_t>(at);
    frame.error = get<std::uint32_t>(at);
    std::size_t data = get<std::uint32_t>(at);
    if (data != body - k_fixed_body)
        return Result::bad;
    frame.data.assign(at, at + data);
    m_start += k_header + body;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return Result::frame;
}

bool write_all(int fd, std::vector<std::uint8_t> const& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

} // namespace device::detail
