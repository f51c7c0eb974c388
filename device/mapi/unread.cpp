#include "objects.h"

#include <device/registry.h>

namespace device::mapi {

namespace {

constexpr char16_t k_unread_key[] = u"System\\State\\Messages\\SMS\\Unread";

// Writes the count under the store's write lock; with `only_stale`, only where a Count is there
// and differs, or none is there and something is unread.
HRESULT publish(MessageDb& db, bool only_stale)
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
    LONG opened = only_stale ? RegOpenKeyExW(HKEY_CURRENT_USER, k_unread_key, 0, KEY_ALL_ACCESS, &key)
                             : RegCreateKeyExW(HKEY_CURRENT_USER, k_unread_key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS && only_stale && count > 0)
        opened = RegCreateKeyExW(
            HKEY_CURRENT_USER, k_unread_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return only_stale && count == 0 ? S_OK : MAPI_E_CALL_FAILED;
    DWORD current = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof current;
    LONG read = RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&current), &size);
    bool same = (read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof current && current == count)
        || (only_stale && read == ERROR_FILE_NOT_FOUND && count == 0);
    bool written = same
        || RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) == ERROR_SUCCESS;
    RegCloseKey(key);
    transaction.commit();
    return written ? S_OK : MAPI_E_CALL_FAILED;
}

} // namespace

HRESULT publish_unread_count(MessageDb& db) { return publish(db, false); }

void recount_unread_on_open(MessageDb& db)
{
    if (!db.connection().read_only())
        publish(db, true);
}

} // namespace device::mapi
