// What the phone's installer keeps of an installed package: InstallDir under
// "HKEY_LOCAL_MACHINE\Software\Apps\<app name>", the package's setup library and the list of what
// it puts on the phone, both in \Windows\AppMgr. The list is written before anything is put
// there and marked finished at the end, so that whatever stops an install (a full disk, a kill)
// leaves a list of everything it may have put on the phone.
#pragma once

#include <string>
#include <vector>

namespace device::tool {

struct InstallRecord {
    bool finished { false };
    std::vector<std::u16string> folders; // device paths the install makes, parents first
    std::vector<std::u16string> files;   // device paths of the files it copies
    std::u16string shortcut;             // device path of the shortcut, empty when none is made
};

// \Windows\AppMgr\<app name>.dll and .dat.
std::u16string setup_library_path();
std::u16string record_path();

// Written whole or not at all (a new file renamed over the old); false with errno set.
bool write_record(InstallRecord const& record);
bool read_record(InstallRecord& out);
// Whether a record is there at all (a broken one too).
bool record_exists();

// The recorded InstallDir; false when the package is not installed.
bool read_install_dir(std::u16string& out);
bool write_install_dir(std::u16string const& folder);
// Deletes InstallDir, and the package's key when nothing else is left in it.
bool delete_install_dir();

// Removes the recorded files, the shortcut and the folders that are then empty; with `report`,
// prints a line for each kind. The number of files removed.
std::size_t remove_recorded(InstallRecord const& record, std::u16string const& install_dir, bool report = true);

// Removes the setup library and the record from \Windows\AppMgr.
void remove_installer_files();

} // namespace device::tool
