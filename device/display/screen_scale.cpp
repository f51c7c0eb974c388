#include "screen_scale.h"

#include <cerrno>
#include <cstdlib>

namespace device::detail {

int screen_scale(char const* text, std::string& problem)
{
    problem.clear();
    if (!text)
        return 1;
    errno = 0;
    char* end = nullptr;
    long scale = std::strtol(text, &end, 10);
    if (*text >= '0' && *text <= '9' && errno == 0 && end && *end == '\0' && scale >= 1 && scale <= k_largest_scale)
        return static_cast<int>(scale);
    problem = "DEVICE_SCALE=" + std::string(text) + " is no scale: it takes a whole number from 1 to "
        + std::to_string(k_largest_scale) + "; the screen is shown at 1";
    return 1;
}

} // namespace device::detail
