// The phone's installer, \Windows\installer.exe: what `device install` and `device uninstall` share.
#pragma once

#include <string>

namespace device::tool {

constexpr char16_t k_installer_path[] = u"\\Windows\\installer.exe";

// This process becomes the installer, for its own platform and the setup library's.
void become_installer();

// The folder the shortcut goes to: the Start Menu on a SmartPhone, else the Programs folder.
std::u16string shortcut_folder();

// Removes what the record of an install that never finished lists (an install stopped before it
// recorded InstallDir), the setup library and the record; with `report`, says so in one line.
// False when there is no readable record.
bool remove_unfinished(bool report);

// Removes the installed package, printing one line a step: Uninstall_Init, the files, the
// shortcut, InstallDir, Uninstall_Exit, the setup library and the record. 0, or 1 with a message
// when the package is not installed or its record is broken.
int uninstall_package();

} // namespace device::tool
