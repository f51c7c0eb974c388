// `device close [--wait MS]`: ends the running program as the phone's shell does, with WM_CLOSE to
// its main window, waits for the program's end and prints its exit code.
#include "options.h"
#include "phone_checks.h"
#include "program_end.h"
#include "target_window.h"
#include "verb.h"

#include <device/sync.h>
#include <device/window.h>
#include <device/window_control.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace device::tool {
namespace {

// Whether the process still runs (a zombie that nobody reaped yet has ended). The stat file is
// read with read(2): a process that ends meanwhile makes the read fail, which reads as gone.
bool running(int pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    int const fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    ssize_t const count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count <= 0)
        return false;
    std::string const text(buffer, std::size_t(count));
    auto end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() || text[end + 2] != 'Z';
}

bool watched(int pid) { return ::access(watch_marker_path(pid).c_str(), F_OK) == 0; }

int close(Args const& args)
{
    std::string error;
    auto options = parse_options("close", args, { { "--wait" }, {} }, error);
    if (!options)
        return usage_error(error);
    long wait_ms = 10000;
    if (options->has("--wait") && (!parse_int(options->value("--wait"), wait_ms) || wait_ms < 0))
        return usage_error("close: --wait takes milliseconds from 0 to 32767, not '" + options->value("--wait") + "'");
    HWND window = target_window(0);
    if (!window)
        return failure("no program window is running");
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!pid || !PostMessageW(window, WM_CLOSE, 0, 0))
        return failure("the program window went away");
    for (long waited = 0;; waited += 20) {
        // Its watcher writes the code before it removes its mark: looked at in this order, an end
        // without a mark is one no watcher tells the code of (a program `device launch` did not start).
        bool ended_unwatched = !running(int(pid)) && !watched(int(pid));
        if (auto code = take_exit_code(int(pid))) {
            std::printf("closed %lu: exit code %d\n", static_cast<unsigned long>(pid), *code);
            return 0;
        }
        if (ended_unwatched) {
            std::printf("closed %lu: its exit code is known only for programs `device launch` started\n",
                static_cast<unsigned long>(pid));
            return 0;
        }
        if (waited >= wait_ms)
            return failure("the program (process " + std::to_string(pid) + ") did not end within "
                + std::to_string(wait_ms) + " ms of WM_CLOSE");
        Sleep(20);
    }
}

Verb const g_close("close",
    "[--wait MS]   ends the running program with WM_CLOSE to its main window, waits for its end (10000 ms unless "
    "given) and prints its exit code",
    close);

} // namespace
} // namespace device::tool
