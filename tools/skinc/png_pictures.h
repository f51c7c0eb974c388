// Pictures of a skin from PNG files: each becomes a 16-bit RGB565 BMP (BI_BITFIELDS, rows
// bottom-up) that the toolkit reads. Alpha 0 becomes exactly the key colour 0xF81F; other pixels
// become RGB565 with the opaque bit 0x0020 clear unless the picture asks for it, and a result
// equal to the key colour becomes 0xF81E. Partial alpha is an error unless the picture has a mask,
// written as NAME_mask.bmp whose blue channel is alpha >> 3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct Rgba {
    std::uint8_t r, g, b, a;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels; // rows top-down
};

// False with why filled when the file is not a PNG that can be read, or is larger than
// max_picture_side on a side (checked before its pixels are read).
bool read_png(std::string const& path, RgbaImage& out, std::string& why);

struct ConvertedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint16_t> mask; // empty without a mask
};

// False with why filled for partial alpha without a mask.
bool convert_picture(RgbaImage const& image, bool opaque, bool with_mask, ConvertedPicture& out, std::string& why);

// The bytes of a BMP of width × height RGB565 pixels (rows top-down in pixels).
std::string bmp_565(int width, int height, std::vector<std::uint16_t> const& pixels);

} // namespace skinc
