#include <foundation/platform/app_notification.h>

#include <foundation/log/log.h>
#include <foundation/platform/library.h>

#include <device/notify.h>

namespace {

// Loaded before the entry function runs and freed after it returns.
Library const s_aygshell(u"aygshell.dll");

template<typename Function>
Function aygshell_function(char16_t const* name)
{
    if (!s_aygshell.handle())
        return nullptr;
    return reinterpret_cast<Function>(GetProcAddressW(s_aygshell.handle(), name));
}

} // namespace

bool set_app_notification(std::u16string const& name, std::u16string const& command)
{
    get_log() << u"set_app_notification " << name << u" " << command << u"\n";
    auto notify = aygshell_function<RegistryNotifyAppProc>(u"RegistryNotifyApp");
    if (!notify)
        return false;
    get_log() << u"set_app_notification fun good\n";
    NOTIFICATIONCONDITION condition {};
    condition.ctComparisonType = REG_CT_NOT_EQUAL;
    condition.dwMask = 0xFFFFFFFF;
    condition.TargetValue.dw = 0;
    HRESULT result = notify(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", name.c_str(),
        command.c_str(), nullptr, nullptr, 0, RNAF_NONAMEONCMDLINE, &condition);
    get_log() << u"set_app_notification result=" << static_cast<int>(result) << u"\n";
    return result == S_OK || result == HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED);
}

bool stop_app_notification(std::u16string const& name)
{
    get_log() << u"stop_app_notification " << name << u"\n";
    auto stop = aygshell_function<RegistryStopNotificationProc>(u"RegistryStopNotification");
    if (!stop)
        return false;
    get_log() << u"stop_app_notification fun good\n";
    HRESULT result = stop(name.c_str());
    get_log() << u"stop_app_notification result=" << static_cast<int>(result) << u"\n";
    // A name that was never registered is not an error for the callers.
    return result == S_OK || result == HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}
