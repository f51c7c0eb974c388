// A contact item: its properties, written changes with their notices, and its card.
#include "objects.h"
#include "notices.h"
#include "prop_buffer.h"

#include "../core/state.h"
#include "../core/utf.h"

#include <device/process.h>

#include <string>

namespace device::pim {

HRESULT get_contact_props(CEOID oid, const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values,
    ULONG* bytes, HANDLE heap)
{
    auto db = ContactsDb::current();
    if (!db)
        return E_FAIL;
    auto contacts = db->snapshot();
    auto const* stored = contacts ? contacts->find(oid) : nullptr;
    // A contact removed since it was counted or opened.
    if (!stored)
        return E_FAIL;
    return write_values(resolve_values(ids, count, oid, *stored), flags, values, bytes, heap);
}

void* ContactItem::find_interface(REFIID iid) { return iid == IID_IItem ? static_cast<IItem*>(this) : nullptr; }

HRESULT ContactItem::GetProps(const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
    HANDLE heap)
{
    if (detail::enter("IItem::GetProps"))
        return E_FAIL;
    if (HRESULT checked = check_get_props(ids, count, values, bytes); FAILED(checked))
        return checked;
    if (!m_application->logged_on())
        return E_FAIL;
    return get_contact_props(m_oid, ids, flags, count, values, bytes, heap);
}

HRESULT ContactItem::SetProps(ULONG, WORD count, CEPROPVAL* values)
{
    if (detail::enter("IItem::SetProps"))
        return E_FAIL;
    if (!values || count == 0)
        return E_INVALIDARG;
    std::vector<ContactValue> changes;
    for (WORD i = 0; i < count; ++i) {
        auto const& value = values[i];
        ContactValue change { value.propid, {}, 0 };
        switch (TypeFromPropID(value.propid)) {
        case CEVT_LPWSTR:
            if (value.val.lpwstr)
                change.text = value.val.lpwstr;
            break;
        case CEVT_FILETIME:
            change.number = static_cast<std::int64_t>(
                static_cast<std::uint64_t>(value.val.filetime.dwHighDateTime) << 32 | value.val.filetime.dwLowDateTime);
            break;
        case CEVT_I2:
            change.number = value.val.iVal;
            break;
        case CEVT_UI2:
            change.number = value.val.uiVal;
            break;
        case CEVT_I4:
            change.number = value.val.lVal;
            break;
        case CEVT_UI4:
            change.number = value.val.ulVal;
            break;
        case CEVT_BOOL:
            change.number = value.val.boolVal != 0;
            break;
        default:
            return E_INVALIDARG;
        }
        if (value.propid == PIMPR_OID)
            return E_INVALIDARG;
        changes.push_back(std::move(change));
    }
    auto db = ContactsDb::current();
    if (!db || !db->change(m_oid, changes))
        return E_FAIL;
    post_change_notices(*db, Change::changed, m_oid);
    return S_OK;
}

HRESULT ContactItem::get_DefaultItemType(int* type)
{
    if (!type)
        return E_POINTER;
    if (detail::enter("IItem::get_DefaultItemType"))
        return E_FAIL;
    *type = olContactItem;
    return S_OK;
}

// The contacts program's card: recorded in launched.log, as no program is behind it.
HRESULT ContactItem::show(const char16_t* verb)
{
    auto db = ContactsDb::current();
    if (!db || !db->exists(m_oid))
        return E_FAIL;
    auto parameters = std::u16string(verb) + u" " + detail::to_utf16(std::to_string(m_oid));
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof(info);
    info.lpFile = u"poutlook.exe";
    info.lpParameters = parameters.c_str();
    return ShellExecuteEx(&info) ? S_OK : E_FAIL;
}

HRESULT ContactItem::Display(HWND)
{
    if (detail::enter("IItem::Display"))
        return E_FAIL;
    return show(u"contact-display");
}

HRESULT ContactItem::Edit(HWND)
{
    if (detail::enter("IItem::Edit"))
        return E_FAIL;
    return show(u"contact-edit");
}

} // namespace device::pim
