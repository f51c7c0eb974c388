// Pictures of what the tests draw, as PNG files that any viewer opens: RGB565 pixels widened to
// 8 bits per channel by bit replication, so a file read back gives the same pixels exactly.
// The reader takes the files the writer makes (8-bit RGB, no interlace), nothing else.
#pragma once

#include <device/display.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct Picture565 {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels; // rows top-down, width each
};

Picture565 picture_of(PixelBuffer const& buffer);
bool write_png_565(std::string const& path, Picture565 const& picture);
std::optional<Picture565> read_png_565(std::string const& path);

// Compares the buffer with the committed picture at path. With PARVELA_UPDATE_PICTURES=1 in the
// environment the picture is written instead (look at it before committing it). The result says
// what differs, or is empty when the two match.
std::string compare_with_picture(PixelBuffer const& buffer, std::string const& path);

} // namespace test
