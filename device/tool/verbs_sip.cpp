// `device sip up|down`: the input panel's button, as the user presses it; every running program's
// top-level windows hear of the change.
#include "verb.h"

#include <device/aygshell.h>

#include <cstdio>

namespace device::tool {
namespace {

int sip(Args const& args)
{
    if (args.size() != 1 || (args[0] != "up" && args[0] != "down"))
        return usage_error("sip up|down");
    SIPINFO info {};
    info.cbSize = sizeof info;
    info.fdwFlags = args[0] == "up" ? SIPF_ON : 0;
    SHSipInfo(SPI_SETSIPINFO, 0, &info, 0);
    std::printf("input panel %s\n", args[0].c_str());
    return 0;
}

Verb const g_sip("sip", "up|down  raises or lowers the input panel, as its button does", sip);

} // namespace
} // namespace device::tool
