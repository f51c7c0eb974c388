// What the compiler refuses besides the reader's own limits (toolkit/skin/skin_limits.h): the
// format's field widths, and pictures larger than a phone's screen could use.
#pragma once

#include <cstddef>

namespace skinc {

constexpr std::size_t max_pictures = 256;   // a picture index is one byte
constexpr std::size_t max_strings = 65536;  // a string index is 16 bits
constexpr std::size_t max_record_size = 0xFFFF; // table bounds are 16 bits
constexpr std::size_t names_end = 0x10000;  // an attribute name offset is 16 bits
constexpr int max_picture_side = 4096;

} // namespace skinc
