#include <foundation/stream/buffered_output_stream.h>

#include <algorithm>
#include <cstring>

BufferedOutputStream::BufferedOutputStream(OutputStream& target, int capacity)
    : m_target(target)
    , m_buffer(std::max(capacity, 1))
{
}

BufferedOutputStream::~BufferedOutputStream()
{
    if (m_used > 0)
        m_target.write(m_buffer.data(), m_used);
}

int BufferedOutputStream::write(void const* src, int n)
{
    if (n <= 0)
        return 0;
    auto const* bytes = static_cast<std::uint8_t const*>(src);
    std::uint8_t* buffer = m_buffer.writable_data();
    int const capacity = m_buffer.length();
    for (int taken = 0; taken < n;) {
        int const chunk = std::min(capacity - m_used, n - taken);
        std::memcpy(buffer + m_used, bytes + taken, static_cast<std::size_t>(chunk));
        m_used += chunk;
        taken += chunk;
        if (m_used == capacity) {
            m_used = 0;
            if (!pass_on(capacity))
                return 0;
        }
    }
    return n;
}

bool BufferedOutputStream::flush()
{
    if (m_used > 0) {
        int const count = m_used;
        m_used = 0;
        pass_on(count);
    }
    return !m_failed;
}

bool BufferedOutputStream::pass_on(int count)
{
    if (m_target.write(m_buffer.data(), count) == count)
        return true;
    m_failed = true;
    return false;
}
