// `device init [--root DIR]`: makes a new phone (or completes one) in DIR or DEVICE_ROOT.
#include "verb.h"

#include <device/control.h>

#include <cstdio>

namespace device::tool {
namespace {

int init(Args const& args)
{
    std::string dir;
    if (args.size() == 2 && args[0] == "--root")
        dir = args[1];
    else if (args.empty())
        dir = device::root();
    else
        return usage_error("init takes --root DIR or nothing");
    if (dir.empty())
        return usage_error("no device root: give --root DIR or set DEVICE_ROOT");
    if (!device::init_root(dir)) {
        std::fprintf(stderr, "device: cannot make a device root in %s\n", dir.c_str());
        return 1;
    }
    std::printf("%s\n", dir.c_str());
    return 0;
}

Verb const g_init("init", "[--root DIR]   makes the phone's folders, registry and configuration", init);

} // namespace
} // namespace device::tool
