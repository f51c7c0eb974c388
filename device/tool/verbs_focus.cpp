// `device focus`: the window that has the running program's focus, as the window directory has
// it (a message to another process carries no pointed-to data): its class, its rectangle on the
// screen, its text (escaped as the other verbs print texts) and an Edit's selection.
#include "phone_checks.h"
#include "target_window.h"
#include "verb.h"
#include "verb_text.h"

#include "../window/directory.h"

#include <device/window.h>

#include <cstdio>

namespace device::tool {
namespace {

int focus(Args const& args)
{
    if (!args.empty())
        return usage_error("focus takes no arguments");
    HWND window = target_window();
    if (!window)
        return failure("no program window is running");
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    for (auto const& entry : detail::directory_list()) {
        if (!entry.focus || DWORD(entry.pid) != process)
            continue;
        RECT const& r = entry.screen_rect;
        std::printf("class %s\nrect %ld %ld %ld %ld\ntext %s\nselection %lu %lu\n", escaped(entry.class_name).c_str(),
            long(r.left), long(r.top), long(r.right), long(r.bottom), escaped(entry.focus_text).c_str(),
            static_cast<unsigned long>(entry.selection_start), static_cast<unsigned long>(entry.selection_end));
        return 0;
    }
    return failure("no window of the program has the focus");
}

Verb const g_focus("focus", "  the focus window of the running program: class, screen rectangle, text (escaped), selection", focus);

} // namespace
} // namespace device::tool
