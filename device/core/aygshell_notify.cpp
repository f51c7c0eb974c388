// RegistryNotifyApp and RegistryStopNotification: the arguments checked and turned into a stored
// registration (see notifications.h).
#include "aygshell.h"

#include "letter_case.h"
#include "notifications.h"
#include "registry_keys.h"
#include "state.h"

namespace device::detail {
namespace {

std::u16string_view text_or_empty(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The key path below the root as the store compares it: folded names joined by single
// backslashes.
std::u16string folded_path(std::u16string_view below_root, std::u16string_view sub_key)
{
    std::u16string joined(below_root);
    joined += u'\\';
    joined += sub_key;
    std::u16string path;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= joined.size(); ++i) {
        if (i < joined.size() && joined[i] != u'\\')
            continue;
        if (i > start) {
            if (!path.empty())
                path += u'\\';
            path += joined.substr(start, i - start);
        }
        start = i + 1;
    }
    return fold(path);
}

bool valid_condition(NOTIFICATIONCONDITION const& condition)
{
    int comparison = condition.ctComparisonType;
    if (comparison < REG_CT_ANYCHANGE || comparison > REG_CT_ENDS_WITH)
        return false;
    // A string target (mask 0) must be there to be compared with.
    return comparison == REG_CT_ANYCHANGE || condition.dwMask != 0 || condition.TargetValue.psz;
}

} // namespace

HRESULT registry_notify_app(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, LPCWSTR name, LPCWSTR app,
    LPCWSTR window_class, LPCWSTR window_name, UINT, DWORD flags, NOTIFICATIONCONDITION* condition)
{
    if (enter("RegistryNotifyApp"))
        return E_FAIL;
    if (!name || !*name || !app || !*app || (flags & ~RNAF_NONAMEONCMDLINE) || (condition && !valid_condition(*condition)))
        return E_INVALIDARG;
    if (window_class || window_name)
        return E_NOTIMPL;
    NotificationRecord record;
    std::u16string below_root;
    if (!registry_key_of(key, record.root, below_root))
        return E_INVALIDARG;
    record.name = name;
    record.key_path = folded_path(below_root, text_or_empty(sub_key));
    record.value = fold(text_or_empty(value_name));
    record.command = app;
    record.flags = flags;
    if (condition) {
        record.has_condition = true;
        record.comparison = condition->ctComparisonType;
        record.mask = condition->dwMask;
        if (condition->dwMask != 0)
            record.target_dword = condition->TargetValue.dw;
        else if (condition->TargetValue.psz)
            record.target_text = condition->TargetValue.psz;
    }
    return add_notification(record);
}

HRESULT registry_stop_notification(LPCWSTR name)
{
    if (enter("RegistryStopNotification"))
        return E_FAIL;
    if (!name || !*name)
        return E_INVALIDARG;
    return remove_notification(name);
}

} // namespace device::detail
