#include "entry_id.h"

namespace device::mapi {

std::vector<std::uint8_t> make_entry_id(EntryKind kind, std::int64_t id)
{
    std::vector<std::uint8_t> bytes(k_entry_id_size, 0);
    bytes[4] = static_cast<std::uint8_t>(kind);
    auto value = static_cast<std::uint64_t>(id);
    for (int i = 0; i < 8; ++i)
        bytes[5 + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    return bytes;
}

std::optional<EntryRef> parse_entry_id(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size != k_entry_id_size)
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] != 0)
            return std::nullopt;
    }
    std::uint8_t kind = bytes[4];
    if (kind < 1 || kind > 3)
        return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[5 + i];
    if (value == 0 || value > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return EntryRef { static_cast<EntryKind>(kind), static_cast<std::int64_t>(value) };
}

} // namespace device::mapi
