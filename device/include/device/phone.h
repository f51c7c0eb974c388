// phone.dll: placing a call. Looked up by name ("PhoneMakeCall") in the built-in phone.dll.
#pragma once

#include <device/base.h>

struct PHONEMAKECALLINFO {
    DWORD cbSize; // sizeof(PHONEMAKECALLINFO), else the call fails
    DWORD dwFlags;
    LPCWSTR pszDestAddress;
    LPCWSTR pszAppName;
    LPCWSTR pszCalledParty;
    LPCWSTR pszComment;
};
constexpr DWORD PMCF_DEFAULT = 0x00000001;
constexpr DWORD PMCF_PROMPTBEFORECALLING = 0x00000002;

// The device has no radio: each call is written to system/launched.log as the file "phone:" +
// the number (the emergency dialler, "phone:emergency:" + the number, when it is one of the
// configuration's emergency numbers), with the called party as the parameters. 0 on success;
// E_INVALIDARG for a bad size or an empty number; the failure switch is "PhoneMakeCall" (E_FAIL).
using PhoneMakeCallProc = LONG (*)(PHONEMAKECALLINFO* info);
