// The GetProps buffer protocol of items and collections: the values in the order asked, each with
// its id, the strings packed after them in the same block of the caller's heap.
#pragma once

#include "contacts_db.h"

#include <device/pim.h>

#include <vector>

namespace device::pim {

struct RequestedValue {
    CEPROPID id { 0 };
    bool found { false };
    std::u16string text;
    std::int64_t number { 0 };
};

// The values for `ids` from what is stored: a value whose stored kind does not fit the type its id
// names is not found. PIMPR_OID is the oid itself.
std::vector<RequestedValue> resolve_values(const CEPROPID* ids, WORD count, CEOID oid,
    std::vector<StoredValue> const& stored);

// Writes the values into *values: with CEDB_ALLOWREALLOC (or a null *values) allocated or grown on
// `heap` as needed, else into the caller's buffer of *bytes.
HRESULT write_values(std::vector<RequestedValue> const& resolved, ULONG flags, CEPROPVAL** values, ULONG* bytes,
    HANDLE heap);

// Checks the arguments every GetProps shares.
HRESULT check_get_props(const CEPROPID* ids, WORD count, CEPROPVAL** values, ULONG* bytes);

} // namespace device::pim
