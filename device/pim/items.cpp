// The contacts folder's items, in creation (oid) order, read by 1-based index.
#include "objects.h"
#include "prop_buffer.h"

#include "../core/state.h"

namespace device::pim {

void* Items::find_interface(REFIID iid)
{
    if (iid == IID_IPOutlookItemCollection)
        return static_cast<IPOutlookItemCollection*>(this);
    if (iid == IID_IPOlItems2) {
        if (detail::enter("IPOutlookItemCollection::QueryInterface(IPOlItems2)"))
            return nullptr;
        return static_cast<IPOlItems2*>(this);
    }
    return nullptr;
}

HRESULT Items::get_Count(int* count)
{
    if (!count)
        return E_POINTER;
    if (detail::enter("IPOutlookItemCollection::get_Count"))
        return E_FAIL;
    if (!m_application->logged_on())
        return E_FAIL;
    auto db = ContactsDb::current();
    auto contacts = db ? db->snapshot() : nullptr;
    if (!contacts)
        return E_FAIL;
    *count = static_cast<int>(contacts->oids.size());
    return S_OK;
}

HRESULT Items::GetProps(int index, const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
    HANDLE heap)
{
    if (detail::enter("IPOlItems2::GetProps"))
        return E_FAIL;
    if (HRESULT checked = check_get_props(ids, count, values, bytes); FAILED(checked))
        return checked;
    if (!m_application->logged_on())
        return E_FAIL;
    auto db = ContactsDb::current();
    // Read item by item right after get_Count: a snapshot checked a moment ago serves.
    auto contacts = db ? db->snapshot(true) : nullptr;
    if (!contacts)
        return E_FAIL;
    if (index < 1 || static_cast<std::size_t>(index) > contacts->oids.size())
        return E_INVALIDARG;
    auto position = static_cast<std::size_t>(index) - 1;
    return write_values(resolve_values(ids, count, contacts->oids[position], contacts->values[position]), flags, values,
        bytes, heap);
}

} // namespace device::pim
