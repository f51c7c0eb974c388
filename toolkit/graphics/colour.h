// A colour as RGBA bytes, as skins give it. Pixels take red, green and blue; alpha is the
// drawing code's business.
#pragma once

#include <cstdint>

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};
