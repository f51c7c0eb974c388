#include "special_folders.h"

#include <device/shell.h>

namespace device::detail {

// Parents come before their children: a new root makes them in this order.
const SpecialFolder k_special_folders[10] = {
    { CSIDL_PERSONAL, u"\\My Documents" },
    { CSIDL_WINDOWS, u"\\Windows" },
    { CSIDL_STARTMENU, u"\\Windows\\Start Menu" },
    { CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs" },
    { CSIDL_STARTUP, u"\\Windows\\StartUp" },
    { CSIDL_FAVORITES, u"\\Windows\\Favorites" },
    { CSIDL_PROGRAM_FILES, u"\\Program Files" },
    { CSIDL_APPDATA, u"\\Application Data" },
    { -1, u"\\Temp" },
    // The installer's records of what it installed, and the setup libraries it keeps for removal.
    { -1, u"\\Windows\\AppMgr" },
};

std::u16string_view special_folder(int csidl)
{
    for (auto const& folder : k_special_folders) {
        if (folder.csidl == csidl && csidl >= 0)
            return folder.path;
    }
    return {};
}

} // namespace device::detail
