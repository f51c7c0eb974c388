// Writes RGB565 pixels as a PNG (each channel widened by bit replication), for looking at what a
// test drew.
#pragma once

#include <device/display.h>

#include <string>

namespace test {

// False when the file cannot be written.
bool write_png(std::string const& path, PixelBuffer const& buffer);
// The folder test pictures go to: $PARVELA_TEST_PICTURES, else a folder in the temporary
// directory; made when missing.
std::string picture_folder();

} // namespace test
