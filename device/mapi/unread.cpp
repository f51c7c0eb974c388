#include "objects.h"

#include <device/registry.h>

namespace device::mapi {

HRESULT publish_unread_count(MessageDb& db)
{
    auto inbox = db.sms_inbox();
    if (!inbox)
        return MAPI_E_CALL_FAILED;
    // Counted and written under the store's write lock, so that processes changing the inbox at
    // the same time cannot leave an older count behind.
    Transaction transaction(db.connection());
    if (!transaction.active())
        return MAPI_E_CALL_FAILED;
    auto counted = db.count_unread(*inbox);
    if (!counted)
        return MAPI_E_CALL_FAILED;
    auto count = static_cast<DWORD>(*counted);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", 0, nullptr,
            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return MAPI_E_CALL_FAILED;
    DWORD current = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof current;
    bool same = RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&current), &size) == ERROR_SUCCESS
        && type == REG_DWORD && size == sizeof current && current == count;
    bool written = same
        || RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) == ERROR_SUCCESS;
    RegCloseKey(key);
    transaction.commit();
    return written ? S_OK : MAPI_E_CALL_FAILED;
}

} // namespace device::mapi
