#include "installer.h"

#include "install_record.h"
#include "package.h"
#include "setup_library.h"

#include "../core/special_folders.h"
#include "../core/utf.h"

#include <device/control.h>
#include <device/shell.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace device::tool {

void become_installer() { device::set_module_path(k_installer_path); }

std::u16string shortcut_folder()
{
    auto platform = device::config("platform", "PocketPC");
    std::transform(platform.begin(), platform.end(), platform.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::u16string(detail::special_folder(platform == "smartphone" ? CSIDL_STARTMENU : CSIDL_PROGRAMS));
}

bool remove_unfinished(bool report)
{
    InstallRecord record;
    if (!read_record(record))
        return false;
    auto removed = remove_recorded(record, k_default_install_dir, false);
    remove_installer_files();
    if (report)
        std::printf("removed what an unfinished installation left: %zu files\n", removed);
    return true;
}

int uninstall_package()
{
    std::u16string install_dir;
    if (!read_install_dir(install_dir)) {
        // An install that stopped before InstallDir: what its record lists goes, without the
        // setup library, which never saw the install through.
        if (remove_unfinished(true))
            return 0;
        if (record_exists()) {
            std::fprintf(stderr, "device: the installer's record %s is broken\n", detail::to_utf8(record_path()).c_str());
            return 1;
        }
        std::fprintf(stderr, "device: Quor Parvela is not installed\n");
        return 1;
    }
    InstallRecord record;
    if (!read_record(record)) {
        std::fprintf(stderr, "device: the installer's record %s is missing or broken\n",
            detail::to_utf8(record_path()).c_str());
        return 1;
    }
    {
        SetupLibrary library(setup_library_path());
        if (!library.usable()) {
            std::fprintf(stderr, "device: %s\n", library.error().c_str());
            return 1;
        }
        int result = library.uninstall_init(nullptr, install_dir.c_str());
        std::printf("Uninstall_Init returned %d\n", result);
        if (result != SETUP_CONTINUE) {
            std::printf("the setup library cancelled the removal\n");
            return 1;
        }
        remove_recorded(record, install_dir);
        if (delete_install_dir())
            std::printf("removed InstallDir\n");
        std::printf("Uninstall_Exit returned %d\n", library.uninstall_exit(nullptr));
    }
    remove_installer_files();
    std::printf("removed the setup library and the record from \\Windows\\AppMgr\n");
    return 0;
}

} // namespace device::tool
