// `device desktop` (the Home key) and `device windows` (the top-level windows, front to back).
#include "verb.h"

#include "../core/utf.h"

#include <device/window_control.h>

#include <cstdio>

namespace device::tool {
namespace {

int desktop(Args const& args)
{
    if (!args.empty())
        return usage_error("desktop takes no arguments");
    device::show_desktop();
    std::printf("desktop\n");
    return 0;
}

int windows(Args const& args)
{
    if (!args.empty())
        return usage_error("windows takes no arguments");
    for (auto const& window : device::top_level_windows()) {
        std::printf("%s \"%s\" pid %d %s %s %s\n", detail::to_utf8(window.class_name).c_str(),
            detail::to_utf8(window.title).c_str(), window.pid, window.visible ? "visible" : "hidden",
            window.in_front ? "front" : "behind", window.active ? "active" : "inactive");
    }
    return 0;
}

Verb const g_desktop("desktop",
    "  the Home key: the program in front loses activation and the screen shows the desktop", desktop);
Verb const g_windows("windows",
    "  one line per top-level window, front to back: class, \"title\", pid PID, visible|hidden, front|behind "
    "(the foreground window or not), active|inactive (its thread's active window)",
    windows);

} // namespace
} // namespace device::tool
