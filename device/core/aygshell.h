// The exports of the built-in aygshell.dll.
#pragma once

#include <device/notify.h>

namespace device::detail {

HRESULT registry_notify_app(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, LPCWSTR name, LPCWSTR app,
    LPCWSTR window_class, LPCWSTR window_name, UINT message, DWORD flags, NOTIFICATIONCONDITION* condition);
HRESULT registry_stop_notification(LPCWSTR name);

} // namespace device::detail
