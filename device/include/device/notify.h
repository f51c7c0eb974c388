// Persistent registry notifications (aygshell.dll, looked up by name): a program asks the system
// to start a command line whenever a registry value changes and then meets a condition. The
// registration is kept with the registry, so it outlives the program and serves every process.
#pragma once

#include <device/base.h>
#include <device/registry.h>

// How the new value is compared with the target.
enum REG_COMPARISONTYPE : int {
    REG_CT_ANYCHANGE = 0,
    REG_CT_EQUAL = 1,
    REG_CT_NOT_EQUAL = 2,
    REG_CT_GREATER = 3,
    REG_CT_GREATER_OR_EQUAL = 4,
    REG_CT_LESS = 5,
    REG_CT_LESS_OR_EQUAL = 6,
    REG_CT_CONTAINS = 7,
    REG_CT_STARTS_WITH = 8,
    REG_CT_ENDS_WITH = 9,
};

// A DWORD value is masked with dwMask and compared with TargetValue.dw; with dwMask 0 the target
// is the string TargetValue.psz, compared with REG_SZ values. A value of another type meets any
// condition.
struct NOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        LPCWSTR psz;
        DWORD dw;
    } TargetValue;
};

// Start the command line as it is; without this flag ` /notify "NAME"` is appended to it.
constexpr DWORD RNAF_NONAMEONCMDLINE = 0x00000001;

// RegistryNotifyApp(root or open key, sub key, value name, unique name, command line, window
// class, window name, message, flags, condition; null: any change). The command line's first
// word (quoted or not) names the program, the rest are its parameters. S_OK, or
// HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED) when the name is taken (case-insensitively),
// E_INVALIDARG for a bad argument. Only starting the command line is served: a window class or
// window name gives E_NOTIMPL.
using RegistryNotifyAppProc = HRESULT (*)(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, LPCWSTR name,
    LPCWSTR app, LPCWSTR window_class, LPCWSTR window_name, UINT message, DWORD flags,
    NOTIFICATIONCONDITION* condition);
// RegistryStopNotification(unique name): S_OK, or HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
using RegistryStopNotificationProc = HRESULT (*)(LPCWSTR name);
