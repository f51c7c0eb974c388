// The running program's main window that the input and screenshot verbs act on.
#pragma once

#include <device/base.h>

#include <string>

namespace device::tool {

// The device's main window (device::main_window), waiting up to `wait_ms` for one to appear (a
// program just launched); null when none did.
HWND target_window(int wait_ms = 5000);

// A whole number from a verb's argument, or false.
bool parse_int(std::string const& text, long& value);

} // namespace device::tool
