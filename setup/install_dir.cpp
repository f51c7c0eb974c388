#include "install_dir.h"

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

std::u16string get_install_dir(char16_t const* install_folder)
{
    if (install_folder)
        return install_folder;
    // A failed read leaves the default in place.
    std::u16string folder = expand_path(u"%program_files%\\Quor\\Parvela");
    reg_get_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", u"InstallDir", folder);
    return folder;
}
