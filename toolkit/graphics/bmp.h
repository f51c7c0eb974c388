// The 16-bit BMP reader: the pixel words are taken as RGB565 as they are stored.
#pragma once

#include <foundation/stream/input_stream.h>

#include <device/display.h>

#include <memory>

// Reads a 16 bits-per-pixel BMP from the stream into a new kit buffer, bottom-up or top-down
// rows alike. None for another bit count, a width of 0 or less, a height of 0, a side above
// max_bmp_side, a stream too short for its rows, or when the kit makes no buffer. Only the bit
// count, the pixel-data offset and the size are read from the headers.
std::unique_ptr<PixelBuffer> read_bmp(InputStream& stream);

constexpr std::int32_t max_bmp_side = 16384;
