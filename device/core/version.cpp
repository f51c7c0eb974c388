// GetVersionExW from the configuration's os_version ("major.minor.build").
#include "host_errors.h"
#include "state.h"

#include <device/control.h>
#include <device/window.h>

#include <cstdlib>

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (device::detail::enter("GetVersionExW"))
        return device::detail::fail_with(ERROR_INVALID_PARAMETER);
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return device::detail::fail_with(ERROR_INVALID_PARAMETER);
    auto text = device::config("os_version", "5.2");
    DWORD parts[3] = { 0, 0, 0 };
    char const* cursor = text.c_str();
    for (auto& part : parts) {
        char* end = nullptr;
        part = DWORD(std::strtoul(cursor, &end, 10));
        if (end == cursor || *end != '.') {
            cursor = end;
            break;
        }
        cursor = end + 1;
    }
    info->dwMajorVersion = parts[0];
    info->dwMinorVersion = parts[1];
    info->dwBuildNumber = parts[2];
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}
