// What the phone's installer keeps of an installed package: InstallDir under
// "HKEY_LOCAL_MACHINE\Software\Apps\<app name>", the package's setup library and the list of what
// it put on the phone, both in \Windows\AppMgr.
#pragma once

#include <string>
#include <vector>

namespace device::tool {

struct InstallRecord {
    std::vector<std::u16string> folders; // device paths the install made, parents first
    std::vector<std::u16string> files;   // device paths of the copied files
    std::u16string shortcut;             // device path of the shortcut, empty when none was made
};

// \Windows\AppMgr\<app name>.dll and .dat.
std::u16string setup_library_path();
std::u16string record_path();

bool write_record(InstallRecord const& record);
bool read_record(InstallRecord& out);

// The recorded InstallDir; false when the package is not installed.
bool read_install_dir(std::u16string& out);
bool write_install_dir(std::u16string const& folder);
// Deletes InstallDir, and the package's key when nothing else is left in it.
bool delete_install_dir();

// Removes the recorded files, the shortcut and the folders that are then empty; with `report`,
// prints a line for each kind. The number of files removed.
std::size_t remove_recorded(InstallRecord const& record, std::u16string const& install_dir, bool report = true);

} // namespace device::tool
