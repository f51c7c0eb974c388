// The entry points of an installer's setup library: the phone's installer loads the library of a
// program's package and calls them around installing and removing the program. The library
// defines them; the installer looks them up by name (or by ordinal) and calls them.
#pragma once

#include <device/base.h>

// The result of each entry point; 0 lets the installer go on (codeINSTALL_INIT_CONTINUE,
// codeINSTALL_EXIT_DONE, codeUNINSTALL_INIT_CONTINUE, codeUNINSTALL_EXIT_DONE).
constexpr int SETUP_CONTINUE = 0;

extern "C" {
// Before any file is copied. `first_call`: the first call of this installation (the installer
// calls again when it changes the folder); `previously_installed`: the program is installed
// already; `install_dir`: the folder chosen for it.
int Install_Init(HWND parent, BOOL first_call, BOOL previously_installed, LPCWSTR install_dir);
// After the files, registry values and shortcuts are in place, with the counts of those that
// failed.
int Install_Exit(HWND parent, LPCWSTR install_dir, WORD failed_dirs, WORD failed_files, WORD failed_reg_keys,
    WORD failed_reg_values, WORD failed_shortcuts);
// Before anything is removed.
int Uninstall_Init(HWND parent, LPCWSTR install_dir);
// After the program's files, registry values and shortcuts are gone.
int Uninstall_Exit(HWND parent);
}

using InstallInitProc = int (*)(HWND, BOOL, BOOL, LPCWSTR);
using InstallExitProc = int (*)(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD);
using UninstallInitProc = int (*)(HWND, LPCWSTR);
using UninstallExitProc = int (*)(HWND);

// The export ordinals of the four entry points.
constexpr WORD SETUP_ORDINAL_INSTALL_EXIT = 1;
constexpr WORD SETUP_ORDINAL_INSTALL_INIT = 2;
constexpr WORD SETUP_ORDINAL_UNINSTALL_EXIT = 3;
constexpr WORD SETUP_ORDINAL_UNINSTALL_INIT = 4;
