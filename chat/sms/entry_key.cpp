#include <chat/sms/entry_key.h>

EntryKey::EntryKey(Blob const& id)
    : m_id(&id)
    , m_length(id.length())
{
    // Big-endian, so that comparing the integers compares the bytes in order.
    std::uint8_t const* bytes = id.data();
    for (std::int32_t i = 0; i < head_bytes; ++i) {
        std::uint64_t const byte = i < m_length ? bytes[i] : 0;
        m_head[i / 8] |= byte << (56 - 8 * (i % 8));
    }
}
