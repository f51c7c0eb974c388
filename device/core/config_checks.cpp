#include "config_checks.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace device::detail {
namespace {

struct Range {
    const char* key;
    long long lowest;
    long long highest;
};

// A time zone's biases are minutes, at most a day either way.
constexpr Range k_ranges[] = {
    { "screen_width", 1, 4096 },
    { "screen_height", 1, 4096 },
    { "dpi", 1, 1000 },
    { "orientation", 0, 3 },
    { "language", 0, 0xFFFF },
    { "time_zone_bias", -1440, 1440 },
    { "time_zone_standard_bias", -1440, 1440 },
    { "time_zone_daylight_bias", -1440, 1440 },
    { "time_zone_mode", 0, 2 },
    { "main_free", 0, 0x7FFFFFFFFFFFFFFF },
    { "main_total", 0, 0x7FFFFFFFFFFFFFFF },
    { "sms_delivery_reports", 0, 1 },
};

bool whole_number(std::string const& text, long long& value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

} // namespace

std::string config_value_problem(std::string const& key, std::string const& value)
{
    for (auto const& range : k_ranges) {
        if (key != range.key)
            continue;
        long long number = 0;
        if (whole_number(value, number) && number >= range.lowest && number <= range.highest)
            return {};
        return "takes a whole number from " + std::to_string(range.lowest) + " to " + std::to_string(range.highest);
    }
    if (key == "sms_transport")
        return value == "send" || value == "hold" ? std::string() : "takes send or hold";
    if (key.rfind("card.", 0) == 0) {
        auto blank = value.find(' ');
        long long free = 0, total = 0;
        if (blank != std::string::npos && whole_number(value.substr(0, blank), free)
            && whole_number(value.substr(blank + 1), total) && free >= 0 && total >= free)
            return {};
        return "takes the card's free and total bytes, \"FREE TOTAL\", free no more than total";
    }
    if (key == "presenter" && value != "headless" && value != "sdl")
        return "takes \"headless\" or \"sdl\"";
    if (key == "fonts" && value != "host" && value != "fixed")
        return "takes \"host\" or \"fixed\"";
    if (key == "clock") {
        long long ms = 0;
        if (!whole_number(value, ms) || ms < 0 || ms > 253402300799999LL)
            return "takes the frozen wall clock's milliseconds since 1970 (UTC), up to the year 9999";
    }
    return {};
}

} // namespace device::detail
