/*
 * Doubles the wait from 1 up to 60 seconds (32 is followed by 60) and reads the time since it
 * ended as a signed difference.
 */
#include <chat/chats/store_retry.h>

#include <algorithm>

bool StoreRetry::due(std::uint32_t now) const
{
    return !failing() || static_cast<std::int32_t>(now - m_due) >= 0;
}

void StoreRetry::failed(std::uint32_t now)
{
    m_delay = failing() ? std::min(2 * m_delay, longest_delay) : first_delay;
    m_due = now + m_delay;
}
