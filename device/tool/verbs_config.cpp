// `device config get KEY` and `device config set KEY VALUE`: the phone's configuration,
// system/device.conf. A value is checked as the device checks it when it reads the file, so a
// value it would refuse is never written; set also mends a phone whose file holds a refused value.
#include "../core/config_checks.h"
#include "phone_checks.h"
#include "verb.h"

#include <device/control.h>

#include <algorithm>
#include <cstdio>

namespace device::tool {
namespace {

// A key that one line of device.conf can hold: printable, without '=', no blank at either end
// (the folder name of "card.Storage Card" may hold blanks inside).
bool is_key(std::string const& key)
{
    if (key.empty() || key.size() > 255 || key.front() == ' ' || key.back() == ' ')
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '=' && c != 0x7F; });
}

bool is_value(std::string const& value)
{
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

int config(Args const& args)
{
    char const* usage = "config get KEY | config set KEY VALUE";
    if (args.empty() || (args[0] != "get" && args[0] != "set"))
        return usage_error(usage);
    bool const setting = args[0] == "set";
    if (args.size() != (setting ? 3u : 2u))
        return usage_error(usage);
    std::string const& key = args[1];
    if (!is_key(key))
        return usage_error("config: KEY '" + key + "' is not a key of device.conf (one line of printable text without '=')");
    auto const missing = missing_phone();
    if (!missing.empty())
        return failure(missing);
    if (!setting) {
        std::string const value = device::config(key, "\n");
        if (value == "\n")
            return failure("device.conf has no " + key + " the device takes");
        std::printf("%s\n", value.c_str());
        return 0;
    }
    std::string const& value = args[2];
    if (!is_value(value))
        return usage_error("config: VALUE of " + key + " is one line");
    if (auto const problem = detail::config_value_problem(key, value); !problem.empty())
        return usage_error("config: VALUE '" + value + "': " + key + " " + problem);
    auto const refused = write_refused("device.conf");
    if (!refused.empty())
        return failure(refused);
    device::set_config(key, value);
    if (device::config(key, "\n") != value)
        return failure("device.conf could not be written");
    std::printf("%s=%s\n", key.c_str(), value.c_str());
    return 0;
}

// It mends a configuration the device refuses, so it runs without the phone's checks.
Verb const g_config("config",
    "get KEY | set KEY VALUE  reads or writes system/device.conf (language, screen_width, screen_height, dpi, "
    "platform, card.NAME, ...); a value the device would refuse is not written",
    config, false);

} // namespace
} // namespace device::tool
