// Libraries on the phone's file system: host shared libraries behind device paths, loaded with
// their own copy of the platform. Internal to device/.
#pragma once

#include <device/base.h>

#include <string>

namespace device::detail {

// The running program's device path (GetModuleFileNameW of no module).
std::u16string program_path();

// Loads the library file at the device path, or adds a reference to it when it is loaded
// already. Null with the last error set when there is no such file or it is no library.
HMODULE load_host_library(std::u16string_view device_path);
// Drops one reference; the last one unloads the library. False for a handle that is none.
bool free_host_library(HMODULE module);
// An export by name, or by ordinal through the library's ordinal table; null when missing
// (ERROR_PROC_NOT_FOUND) or the handle is none (ERROR_INVALID_HANDLE).
FARPROC host_library_proc(HMODULE module, LPCWSTR name);
// The device path the library was loaded from.
bool host_library_path(HMODULE module, std::u16string& out);

} // namespace device::detail
