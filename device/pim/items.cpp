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
    auto oids = db ? db->oids() : std::nullopt;
    if (!oids)
        return E_FAIL;
    *count = static_cast<int>(oids->size());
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
    auto oids = db ? db->oids() : std::nullopt;
    if (!oids)
        return E_FAIL;
    if (index < 1 || static_cast<std::size_t>(index) > oids->size())
        return E_INVALIDARG;
    return get_contact_props((*oids)[static_cast<std::size_t>(index) - 1], ids, flags, count, values, bytes, heap);
}

} // namespace device::pim
