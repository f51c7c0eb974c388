// `device init [--root DIR]`: makes a new phone (or completes one) in DIR or DEVICE_ROOT.
#include "verb.h"

#include <device/control.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace device::tool {
namespace {

// The phone's own programs that this tool stands in for, linked into \Windows so that the program
// starts them by their device paths.
char const* const phone_programs[] = { "tmail.exe", "installer.exe" };

bool link_phone_programs()
{
    std::error_code error;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    for (char const* name : phone_programs) {
        std::u16string device_path = u"\\Windows\\";
        for (char const* c = name; *c; ++c)
            device_path += static_cast<char16_t>(*c);
        // Made aside and renamed into place: one step that replaces an old link, so that
        // several inits at once all succeed and leave one link.
        std::filesystem::path link = device::host_path(device_path);
        auto aside = link;
        aside += ".link." + std::to_string(::getpid());
        std::filesystem::remove(aside, error);
        std::filesystem::create_symlink(self, aside, error);
        if (!error)
            std::filesystem::rename(aside, link, error);
        if (error) {
            std::filesystem::remove(aside, error);
            return false;
        }
    }
    return true;
}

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
    device::set_root(dir);
    if (!link_phone_programs()) {
        std::fprintf(stderr, "device: cannot link the phone's programs into %s\n", dir.c_str());
        return 1;
    }
    std::printf("%s\n", dir.c_str());
    return 0;
}

Verb const g_init("init", "[--root DIR]   makes the phone's folders, registry and configuration", init, false);

} // namespace
} // namespace device::tool
