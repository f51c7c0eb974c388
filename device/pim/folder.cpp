// The contacts folder: its items, and its one writable property, PIMPR_FOLDERNOTIFICATIONS.
#include "objects.h"
#include "prop_buffer.h"

#include "../core/state.h"

namespace device::pim {

void* Folder::find_interface(REFIID iid)
{
    if (iid == IID_IFolder)
        return static_cast<IFolder*>(this);
    if (iid == IID_IItem) {
        // The switch makes this a folder without IItem, as some phones have.
        if (detail::enter("IFolder::QueryInterface(IItem)"))
            return nullptr;
        return static_cast<IItem*>(this);
    }
    return nullptr;
}

HRESULT Folder::get_Items(IPOutlookItemCollection** items)
{
    if (!items)
        return E_POINTER;
    *items = nullptr;
    if (detail::enter("IFolder::get_Items"))
        return E_FAIL;
    if (!m_application->logged_on())
        return E_FAIL;
    *items = new Items(*m_application);
    return S_OK;
}

HRESULT Folder::GetProps(const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes, HANDLE heap)
{
    if (detail::enter("IItem::GetProps"))
        return E_FAIL;
    if (HRESULT checked = check_get_props(ids, count, values, bytes); FAILED(checked))
        return checked;
    auto& session = m_application->session();
    std::vector<StoredValue> stored;
    {
        std::lock_guard guard(session.lock);
        stored.push_back(StoredValue { PIMPR_FOLDERNOTIFICATIONS, StoredValue::Kind::integer, {}, session.folder_notices });
    }
    // A folder has no oid of its own here.
    auto resolved = resolve_values(ids, count, 0, stored);
    for (auto& value : resolved) {
        if (value.id == PIMPR_OID)
            value.found = false;
    }
    return write_values(resolved, flags, values, bytes, heap);
}

HRESULT Folder::SetProps(ULONG, WORD count, CEPROPVAL* values)
{
    if (detail::enter("IItem::SetProps"))
        return E_FAIL;
    if (!values || count == 0)
        return E_INVALIDARG;
    for (WORD i = 0; i < count; ++i) {
        if (values[i].propid != PIMPR_FOLDERNOTIFICATIONS)
            return E_INVALIDARG;
    }
    if (!m_application->logged_on())
        return E_FAIL;
    auto db = ContactsDb::current();
    if (!db)
        return E_FAIL;
    auto& session = m_application->session();
    std::lock_guard guard(session.lock);
    session.folder_notices = values[count - 1].val.ulVal & PIMFOLDERNOTIFICATION_ALL;
    session.publish(*db);
    return S_OK;
}

HRESULT Folder::get_DefaultItemType(int* type)
{
    if (!type)
        return E_POINTER;
    if (detail::enter("IItem::get_DefaultItemType"))
        return E_FAIL;
    *type = olContactItem;
    return S_OK;
}

HRESULT Folder::Display(HWND) { return E_NOTIMPL; }
HRESULT Folder::Edit(HWND) { return E_NOTIMPL; }

} // namespace device::pim
