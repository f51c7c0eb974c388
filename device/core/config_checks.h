// The checks of device.conf's values, made when the file is read. Internal to device/.
#pragma once

#include <string>

namespace device::detail {

// Why `value` is no good for `key` ("takes a whole number from 1 to 4096"); empty when it is, or
// when the key is one the device takes as any text.
std::string config_value_problem(std::string const& key, std::string const& value);

} // namespace device::detail
