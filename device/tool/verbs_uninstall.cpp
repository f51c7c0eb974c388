// `device uninstall`: removes the installed program as the phone's installer does, calling the
// setup library's Uninstall_Init before and Uninstall_Exit after the removal.
#include "installer.h"
#include "verb.h"

#include <device/control.h>

namespace device::tool {
namespace {

int uninstall(Args const& args)
{
    if (!args.empty())
        return usage_error("uninstall takes no arguments");
    if (device::root().empty())
        return usage_error("no device root: set DEVICE_ROOT");
    become_installer();
    return uninstall_package();
}

Verb const g_uninstall("uninstall", "  removes the installed program, as \\Windows\\installer.exe", uninstall);

} // namespace
} // namespace device::tool
