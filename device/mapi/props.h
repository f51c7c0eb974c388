// Property values as the device keeps them, and their conversion to and from the MAPI
// structures handed to and taken from callers.
#pragma once

#include <device/mapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::mapi {

// One property: numbers (PT_LONG, PT_BOOLEAN, PT_SYSTIME) in `number`; strings (PT_UNICODE, as
// UTF-16 code units) and binaries (PT_BINARY) in `bytes`.
struct Prop {
    ULONG tag { 0 };
    std::int64_t number { 0 };
    std::vector<std::uint8_t> bytes;

    static Prop integer(ULONG tag, std::int64_t value) { return Prop { tag, value, {} }; }
    static Prop binary(ULONG tag, std::vector<std::uint8_t> value) { return Prop { tag, 0, std::move(value) }; }
    static Prop text(ULONG tag, std::u16string const& value);

    std::u16string as_text() const;
};
using PropList = std::vector<Prop>;

bool is_byte_type(ULONG type);
bool is_supported_type(ULONG type);

// The property with this tag, or null.
const Prop* find_prop(PropList const& props, ULONG tag);
// Replaces the property with the same tag, or appends it.
void put_prop(PropList& props, Prop prop);

// The caller's value as a Prop; none for a type the store does not keep or a null pointer.
std::optional<Prop> from_value(SPropValue const& value);

// One MAPI buffer holding the values of the `count` tags asked for, in order: a missing property
// becomes a PT_ERROR value (MAPI_E_NOT_FOUND) with the id asked for. `missing` counts those.
SPropValue* pack_values(const ULONG* tags, std::size_t count, PropList const& props, ULONG& missing);
// The same for every property of the list, in its order.
SPropValue* pack_all(PropList const& props);

// A row set for FreeProws: every row's values in their own buffer.
SRowSet* pack_rows(const PropList* rows, std::size_t count);

} // namespace device::mapi
