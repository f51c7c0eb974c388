#include "entry_id.h"

#include "buffers.h"

namespace device::mapi {
namespace {

void write_entry_id(EntryKind kind, std::int64_t id, std::uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = 0;
    bytes[4] = static_cast<std::uint8_t>(kind);
    auto value = static_cast<std::uint64_t>(id);
    for (int i = 0; i < 8; ++i)
        bytes[5 + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

} // namespace

std::vector<std::uint8_t> make_entry_id(EntryKind kind, std::int64_t id)
{
    std::vector<std::uint8_t> bytes(k_entry_id_size);
    write_entry_id(kind, id, bytes.data());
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

SRowSet* pack_entry_id_rows(EntryKind kind, std::vector<std::int64_t> const& ids)
{
    auto* set = static_cast<SRowSet*>(allocate_buffer(CbNewSRowSet(static_cast<ULONG>(ids.size()))));
    if (!set)
        return nullptr;
    // Each row's buffer: its value, then the id's bytes.
    constexpr std::size_t value_size = (sizeof(SPropValue) + 7) & ~std::size_t(7);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* value = static_cast<SPropValue*>(allocate_buffer(value_size + k_entry_id_size));
        if (!value) {
            FreeProws(set);
            return nullptr;
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(value) + value_size;
        write_entry_id(kind, ids[i], bytes);
        value->ulPropTag = PR_ENTRYID;
        value->Value.bin = SBinary { static_cast<ULONG>(k_entry_id_size), bytes };
        SRow* row = set->aRow + i;
        row->cValues = 1;
        row->lpProps = value;
        set->cRows = static_cast<ULONG>(i + 1);
    }
    return set;
}

} // namespace device::mapi
