#include "target_window.h"

#include <device/sync.h>
#include <device/window_control.h>

#include <cerrno>
#include <cstdlib>

namespace device::tool {

HWND target_window(int wait_ms)
{
    for (int waited = 0;; waited += 20) {
        if (HWND window = device::main_window())
            return window;
        if (waited >= wait_ms)
            return nullptr;
        Sleep(20);
    }
}

bool parse_int(std::string const& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0 && value >= -32768 && value <= 32767;
}

} // namespace device::tool
