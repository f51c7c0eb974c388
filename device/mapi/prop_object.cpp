#include "prop_object.h"

#include "buffers.h"

namespace device::mapi {

HRESULT answer_get_props(PropList const& props, SPropTagArray* tags, ULONG* count, SPropValue** values)
{
    if (!count || !values)
        return MAPI_E_INVALID_PARAMETER;
    *count = 0;
    *values = nullptr;
    ULONG missing = 0;
    SPropValue* packed = tags ? pack_values(tags->aulPropTag, tags->cValues, props, missing) : pack_all(props);
    if (!packed)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *count = static_cast<ULONG>(tags ? tags->cValues : props.size());
    *values = packed;
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

HRESULT answer_get_ids(MessageDb& db, ULONG count, MAPINAMEID** names, ULONG flags, SPropTagArray** tags)
{
    if (!tags || !names)
        return MAPI_E_INVALID_PARAMETER;
    *tags = nullptr;
    auto* result = static_cast<SPropTagArray*>(allocate_buffer(CbNewSPropTagArray(count)));
    if (!result)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    result->cValues = count;
    bool missing = false;
    for (ULONG i = 0; i < count; ++i) {
        const MAPINAMEID* name = names[i];
        std::optional<ULONG> id;
        if (name && name->lpguid) {
            std::vector<std::uint8_t> key;
            if (name->ulKind == MNID_STRING && name->Kind.lpwstrName) {
                key = Prop::text(0, name->Kind.lpwstrName).bytes;
                id = db.named_property(*name->lpguid, MNID_STRING, key, (flags & MAPI_CREATE) != 0);
            } else if (name->ulKind == MNID_ID) {
                auto value = static_cast<std::uint32_t>(name->Kind.lID);
                key = { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
                id = db.named_property(*name->lpguid, MNID_ID, key, (flags & MAPI_CREATE) != 0);
            }
        }
        missing |= !id;
        *(result->aulPropTag + i) = id ? PROP_TAG(PT_UNSPECIFIED, *id) : PROP_TAG(PT_ERROR, 0);
    }
    *tags = result;
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

} // namespace device::mapi
