// `device screenshot FILE.png`.
#include "phone_checks.h"
#include "verb.h"

#include <device/window_control.h>

#include <cstdio>

namespace device::tool {
namespace {

int screenshot(Args const& args)
{
    if (args.size() != 1)
        return usage_error("screenshot FILE.png");
    auto frame = device::last_presented_frame();
    if (frame.width == 0)
        return failure("nothing was presented on the screen yet");
    if (!device::write_frame_png(frame, args[0]))
        return failure("cannot write " + args[0]);
    std::printf("screenshot %dx%d %s\n", frame.width, frame.height, args[0].c_str());
    return 0;
}

Verb const g_screenshot("screenshot", "FILE.png  writes the screen's last presented frame as a PNG", screenshot);

} // namespace
} // namespace device::tool
