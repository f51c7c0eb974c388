#include "fatal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace device::detail {

void fatal_device_error(std::string const& line)
{
    std::string const text = "device: fatal error: " + line + "\n";
    // One write, so the line stays whole among other processes' output.
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    std::abort();
}

std::string address_text(void const* address)
{
    char text[2 + 2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(text, sizeof text, "0x%jx", std::uintmax_t(reinterpret_cast<std::uintptr_t>(address)));
    return text;
}

} // namespace device::detail
