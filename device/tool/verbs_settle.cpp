// `device settle [--ms 300] [--timeout 10000]`: waits until the screen has shown the same picture
// for MS milliseconds, so a screenshot comes after a transition, and prints the serial of the frame
// showing it. A frame presented again with the same pixels (a program that repaints while nothing
// moves, as in GDI mode behind a native edit box) is no change.
#include "options.h"
#include "phone_checks.h"
#include "verb.h"

#include <device/window_control.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace device::tool {
namespace {

// A whole number of milliseconds from 1 to 600,000; false otherwise.
bool milliseconds(std::string const& text, long& out)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    long const value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < 1 || value > 600000)
        return false;
    out = value;
    return true;
}

int settle(Args const& args)
{
    std::string error;
    auto options = parse_options("settle", args, OptionRules { { "--ms", "--timeout" }, {}, 0, 0 }, error);
    if (!options)
        return usage_error(error);
    long quiet_ms = 300;
    long timeout_ms = 10000;
    if (options->has("--ms") && !milliseconds(options->value("--ms"), quiet_ms))
        return usage_error("settle: --ms takes whole milliseconds from 1 to 600000, not '" + options->value("--ms") + "'");
    if (options->has("--timeout") && !milliseconds(options->value("--timeout"), timeout_ms))
        return usage_error("settle: --timeout takes whole milliseconds from 1 to 600000, not '" + options->value("--timeout") + "'");

    using Clock = std::chrono::steady_clock;
    auto const start = Clock::now();
    auto const deadline = start + std::chrono::milliseconds(timeout_ms);
    ScreenFrame shown = last_presented_frame();
    std::uint64_t serial = shown.serial;
    auto since = start;
    while (true) {
        auto const now = Clock::now();
        if (serial != 0 && now - since >= std::chrono::milliseconds(quiet_ms)) {
            std::printf("settled at frame %llu\n", static_cast<unsigned long long>(serial));
            return 0;
        }
        if (now >= deadline) {
            if (serial == 0)
                return failure("nothing was presented on the screen within " + std::to_string(timeout_ms) + " ms");
            return failure("the screen kept changing for " + std::to_string(timeout_ms) + " ms (last frame "
                + std::to_string(serial) + ")");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ScreenFrame next = last_presented_frame();
        if (next.serial == serial)
            continue;
        serial = next.serial;
        if (next.width != shown.width || next.height != shown.height || next.pixels != shown.pixels) {
            shown = std::move(next);
            since = Clock::now();
        }
    }
}

Verb const g_settle("settle",
    "[--ms 300] [--timeout 10000]  waits until the screen has shown one picture for MS milliseconds and prints "
    "its frame's serial; exits 1 when it keeps changing (or shows nothing) until the timeout",
    settle);

} // namespace
} // namespace device::tool
