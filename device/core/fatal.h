// The device's own fatal errors: what a debug build of the phone's platform stops the program
// for (a corrupting call that the phone would carry out quietly). Internal to device/.
#pragma once

#include <string>

namespace device::detail {

// Writes "device: fatal error: " + line to standard error and ends the process at once (abort).
[[noreturn]] void fatal_device_error(std::string const& line);
// The address as "0x" and hexadecimal digits, for the lines above.
std::string address_text(void const* address);

} // namespace device::detail
