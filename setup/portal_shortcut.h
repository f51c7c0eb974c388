// The shortcut of a portal edition: its language file chinese.lng names the portal (PORTAL) and
// the program (skin_ProgramName), and the installed shortcut carries that name.
#pragma once

#include <string>

// When install_folder\chinese.lng names the portal "KELMIR": on install the shortcut
// product_name + ".lnk" of the Programs folder (the Start Menu on a Smartphone) is renamed after
// the file's name_key text; on uninstall it is renamed back. A program name that could leave the
// folder is refused ("Bad program name {...}"). Every step and failure is logged; nothing is
// returned, nothing is overwritten.
void rename_portal_shortcut(char16_t const* install_folder, std::u16string const& product_name,
    std::u16string const& name_key, bool install);
