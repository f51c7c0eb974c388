// Where the program is installed.
#pragma once

#include <string>

// The folder the installer passed, when it passed one. Otherwise the folder the installer recorded
// as InstallDir under "HKEY_LOCAL_MACHINE\Software\Apps\Quor Parvela", or
// "%program_files%\Quor\Parvela" expanded when none is recorded.
std::u16string get_install_dir(char16_t const* install_folder);
