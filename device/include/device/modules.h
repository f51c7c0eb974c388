// Modules: the device's built-in libraries (aygshell.dll, pimstore.dll, phone.dll, ceshell.dll,
// note_prj.dll, gx.dll), found by name and their exports by name or by ordinal.
#pragma once

#include <device/base.h>

// Name lookups compare the file name part case-insensitively; a path before it is ignored, so
// "\Windows\aygshell.dll" and "AYGSHELL.DLL" load the same module.
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
// An ordinal is passed as a name whose pointer value is below 0x10000.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
inline LPCWSTR ordinal_name(WORD ordinal)
{
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(ordinal));
}

// The running program's device path, for a null module; the length without the terminator, or
// `chars` (the text cut and terminated) when the buffer is too small.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD chars);

// The running program's instance for a null name (nonzero, the same for every call); a built-in
// module's handle when it is loaded; else null (ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleW(LPCWSTR module_name);
