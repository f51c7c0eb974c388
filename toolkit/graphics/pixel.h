// RGB565 pixels: red in bits 15-11, green in 10-5, blue in 4-0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <device/display.h>

using Pixel = std::uint16_t;

// Pixels of a picture that carry the key colour (255, 0, 255) are left out by key-aware drawing.
constexpr Pixel key_colour = 0xF81F;
// The lowest green bit: the translucent operators copy a source pixel that carries it unchanged.
constexpr Pixel opaque_mark = 0x0020;

// Per-channel fractions: shift right, then mask, so no bit crosses into the next channel.
constexpr Pixel half_mask = 0x7BEF;
constexpr Pixel quarter_mask = 0x39E7;
constexpr Pixel eighth_mask = 0x18E3;
constexpr Pixel sixteenth_mask = 0x0861;

// A colour's bytes as a pixel; alpha plays no part in pixels.
constexpr Pixel rgb_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return Pixel((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The first pixel of row y of a buffer (rows are pitch bytes apart).
inline Pixel* pixel_row(PixelBuffer& buffer, std::int32_t y)
{
    return reinterpret_cast<Pixel*>(reinterpret_cast<unsigned char*>(buffer.pixels) + std::intptr_t(y) * buffer.pitch);
}

inline Pixel const* pixel_row(PixelBuffer const& buffer, std::int32_t y)
{
    return reinterpret_cast<Pixel const*>(
        reinterpret_cast<unsigned char const*>(buffer.pixels) + std::intptr_t(y) * buffer.pitch);
}

// The pixel `rows` rows of `pitch` bytes below `first`.
template<typename P>
P* pitched(P* first, std::ptrdiff_t pitch, std::ptrdiff_t rows)
{
    using Byte = std::conditional_t<std::is_const_v<P>, char const, char>;
    return reinterpret_cast<P*>(reinterpret_cast<Byte*>(first) + pitch * rows);
}
