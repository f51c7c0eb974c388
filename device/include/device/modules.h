// Modules: the device's built-in libraries (aygshell.dll, pimstore.dll, phone.dll, ceshell.dll,
// note_prj.dll, gx.dll), found by name and their exports by name or by ordinal; and libraries on
// the phone's file system (a setup library), which are host shared libraries behind a device path.
#pragma once

#include <device/base.h>

// Name lookups compare the file name part case-insensitively; a path before it is ignored, so
// "\Windows\aygshell.dll" and "AYGSHELL.DLL" load the same module. Any other name must be the
// device path of a library file: ERROR_MOD_NOT_FOUND when there is none, ERROR_BAD_EXE_FORMAT when
// the file is no library. A library loaded from a file keeps its own copy of the platform, which
// is told this process's device root and program path when it loads; freeing its last reference
// unloads it.
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
// An ordinal is passed as a name whose pointer value is below 0x10000.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);

// A library file gives its export ordinals in a table under this exported name: entries of an
// ordinal and the export's name, ending with an entry of ordinal 0.
struct EXPORT_ORDINAL {
    WORD ordinal;
    char const* name;
};
constexpr char EXPORT_ORDINALS_SYMBOL[] = "ExportOrdinals";
inline LPCWSTR ordinal_name(WORD ordinal)
{
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(ordinal));
}

// The running program's device path, for a null module (a library file's own path for its handle); the length without the terminator, or
// `chars` (the text cut and terminated) when the buffer is too small.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD chars);

// The running program's instance for a null name (nonzero, the same for every call); a built-in
// module's handle when it is loaded; else null (ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleW(LPCWSTR module_name);
