#include "prop_buffer.h"

#include <device/heap.h>

#include <algorithm>
#include <cstring>

namespace device::pim {
namespace {

bool fits(WORD type, StoredValue const& value)
{
    switch (type) {
    case CEVT_LPWSTR:
        return value.kind == StoredValue::Kind::text;
    case CEVT_FILETIME:
        return value.kind == StoredValue::Kind::integer && value.number >= 0;
    case CEVT_I2:
    case CEVT_UI2:
    case CEVT_I4:
    case CEVT_UI4:
    case CEVT_BOOL:
    case CEVT_PIM_AUTO_I4:
        return value.kind == StoredValue::Kind::integer;
    default:
        return false;
    }
}

void set_value(CEPROPVAL& out, RequestedValue const& value, WCHAR*& strings)
{
    out.propid = value.id;
    out.wLenData = 0;
    out.wFlags = value.found ? 0 : CEDB_PROPNOTFOUND;
    std::memset(&out.val, 0, sizeof(out.val));
    if (!value.found)
        return;
    switch (TypeFromPropID(value.id)) {
    case CEVT_LPWSTR:
        out.val.lpwstr = strings;
        std::copy(value.text.begin(), value.text.end(), strings);
        strings += value.text.size();
        *strings++ = 0;
        break;
    case CEVT_FILETIME: {
        auto ticks = static_cast<std::uint64_t>(value.number);
        out.val.filetime.dwLowDateTime = static_cast<DWORD>(ticks);
        out.val.filetime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        break;
    }
    case CEVT_I2:
        out.val.iVal = static_cast<std::int16_t>(value.number);
        break;
    case CEVT_UI2:
        out.val.uiVal = static_cast<WORD>(value.number);
        break;
    case CEVT_BOOL:
        out.val.boolVal = value.number != 0;
        break;
    default:
        out.val.ulVal = static_cast<ULONG>(value.number);
        break;
    }
}

} // namespace

std::vector<RequestedValue> resolve_values(const CEPROPID* ids, WORD count, CEOID oid,
    std::vector<StoredValue> const& stored)
{
    std::vector<RequestedValue> result(count);
    for (WORD i = 0; i < count; ++i) {
        auto& value = result[i];
        value.id = ids[i];
        if (ids[i] == PIMPR_OID) {
            value.found = true;
            value.number = oid;
            continue;
        }
        auto found = std::lower_bound(stored.begin(), stored.end(), ids[i],
            [](StoredValue const& v, CEPROPID id) { return v.id < id; });
        if (found == stored.end() || found->id != ids[i] || !fits(TypeFromPropID(ids[i]), *found))
            continue;
        value.found = true;
        value.text = found->text;
        value.number = found->number;
    }
    return result;
}

HRESULT check_get_props(const CEPROPID* ids, WORD count, CEPROPVAL** values, ULONG* bytes)
{
    if (!ids || count == 0 || !values || !bytes)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT write_values(std::vector<RequestedValue> const& resolved, ULONG flags, CEPROPVAL** values, ULONG* bytes,
    HANDLE heap)
{
    std::size_t needed = resolved.size() * sizeof(CEPROPVAL);
    for (auto const& value : resolved) {
        if (value.found && TypeFromPropID(value.id) == CEVT_LPWSTR)
            needed += (value.text.size() + 1) * sizeof(WCHAR);
    }
    if (needed > 0xFFFFFFFFu)
        return E_OUTOFMEMORY;
    if (!heap)
        heap = GetProcessHeap();
    void* block = *values;
    if (!block) {
        block = HeapAlloc(heap, 0, needed);
        if (!block)
            return E_OUTOFMEMORY;
        *bytes = static_cast<ULONG>(needed);
    } else if (*bytes < needed) {
        if (!(flags & CEDB_ALLOWREALLOC)) {
            *bytes = static_cast<ULONG>(needed);
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        }
        // A failed reallocation leaves the caller's block as it was, still the caller's to free.
        block = HeapReAlloc(heap, 0, block, needed);
        if (!block)
            return E_OUTOFMEMORY;
        *bytes = static_cast<ULONG>(needed);
    }
    *values = static_cast<CEPROPVAL*>(block);
    auto* strings = reinterpret_cast<WCHAR*>(static_cast<char*>(block) + resolved.size() * sizeof(CEPROPVAL));
    for (std::size_t i = 0; i < resolved.size(); ++i)
        set_value((*values)[i], resolved[i], strings);
    return S_OK;
}

} // namespace device::pim
