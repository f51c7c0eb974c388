// Entry ids: four zero flag bytes, the kind of object and its row id (8 bytes, big-endian).
// Row ids come from AUTOINCREMENT keys, so an id is the same in every process and run and is
// never given to another object after a delete.
#pragma once

#include <device/mapi.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace device::mapi {

enum class EntryKind : std::uint8_t {
    store = 1,
    folder = 2,
    message = 3,
};

struct EntryRef {
    EntryKind kind;
    std::int64_t id;
};

constexpr std::size_t k_entry_id_size = 13;

std::vector<std::uint8_t> make_entry_id(EntryKind kind, std::int64_t id);
// None for bytes that are no entry id of this device.
std::optional<EntryRef> parse_entry_id(const std::uint8_t* bytes, std::size_t size);

// A row set for FreeProws whose rows have one column, PR_ENTRYID, the entry id of each of the
// ids in turn; null when memory runs out.
SRowSet* pack_entry_id_rows(EntryKind kind, std::vector<std::int64_t> const& ids);

} // namespace device::mapi
