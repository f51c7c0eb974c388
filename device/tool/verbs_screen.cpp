// `device launch COMMAND-LINE` and `device screenshot FILE.png`.
#include "phone_checks.h"
#include "target_window.h"
#include "verb.h"

#include "../core/utf.h"

#include <device/process.h>
#include <device/window_control.h>

#include <cstdio>

namespace device::tool {
namespace {

// The words of the command line as one line again, each quoted when it has a blank.
std::string command_line_of(Args const& args)
{
    std::string line;
    for (auto const& arg : args) {
        if (!line.empty())
            line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

int launch(Args const& args)
{
    if (args.empty())
        return usage_error("launch COMMAND-LINE (a device program and its parameters)");
    // One argument is a whole command line; several are its words.
    auto line = detail::to_utf16(args.size() == 1 ? args[0] : command_line_of(args));
    PROCESS_INFORMATION info {};
    if (!CreateProcessW(nullptr, line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
        return failure("cannot start " + detail::to_utf8(line) + " (error " + std::to_string(GetLastError()) + ")");
    if (info.dwProcessId)
        std::printf("started %lu\n", static_cast<unsigned long>(info.dwProcessId));
    else
        std::printf("recorded in launched.log\n");
    CloseHandle(info.hProcess);
    return 0;
}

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

Verb const g_launch("launch", "COMMAND-LINE  starts a program of the phone as the shell would", launch);
Verb const g_screenshot("screenshot", "FILE.png  writes the screen's last presented frame as a PNG", screenshot);

} // namespace
} // namespace device::tool
