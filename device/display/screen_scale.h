// DEVICE_SCALE, the SDL window's pixels per pixel of the phone's screen. Internal to device/.
#pragma once

#include <string>

namespace device::detail {

constexpr int k_largest_scale = 8;

// The scale a DEVICE_SCALE text asks for: 1 when unset; for anything but a whole number from 1
// to k_largest_scale also 1, with `problem` naming the text and what it takes.
int screen_scale(char const* text, std::string& problem);

} // namespace device::detail
