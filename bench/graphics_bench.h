// Shared set-up of the graphics benchmarks: a 480 × 640 screen, 64 × 64 pictures, and the same
// pixels in pixman images for the reference side.
#pragma once

#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/point.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if __has_include(<pixman.h>)
#include <pixman.h>
#define PARVELA_BENCH_PIXMAN 1
#endif

namespace gfx_bench {

constexpr int screen_width = 480;
constexpr int screen_height = 640;
constexpr int picture_side = 64;

// Deterministic pixels; with_key makes every fourth pixel (on average) the key colour.
inline void fill_pattern(PixelBuffer& buffer, std::uint32_t seed, bool with_key)
{
    for (int y = 0; y < buffer.height; ++y) {
        Pixel* row = pixel_row(buffer, y);
        for (int x = 0; x < buffer.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            Pixel p = Pixel(seed >> 16);
            if (with_key && (seed >> 8 & 3) == 0)
                p = key_colour;
            else if (p == key_colour)
                p ^= 1;
            row[x] = p;
        }
    }
}

// Where the 64 × 64 pictures go: a 7 × 10 grid that stays inside the screen.
inline std::vector<Point> grid_points()
{
    std::vector<Point> points;
    for (int y = 0; y + picture_side <= screen_height; y += picture_side) {
        for (int x = 0; x + picture_side <= screen_width; x += picture_side)
            points.push_back({ x, y });
    }
    return points;
}

#ifdef PARVELA_BENCH_PIXMAN

// A pixman image over bits of its own.
class PixmanImage {
public:
    PixmanImage(pixman_format_code_t format, int width, int height, int bytes_per_pixel)
        : m_stride((width * bytes_per_pixel + 3) / 4 * 4)
        , m_bits(std::size_t(m_stride / 4) * std::size_t(height) + 1, 0)
        , m_image(pixman_image_create_bits(format, width, height, m_bits.data(), m_stride))
    {
    }
    // An r5g6b5 image holding the buffer's pixels.
    explicit PixmanImage(PixelBuffer const& buffer)
        : PixmanImage(PIXMAN_r5g6b5, buffer.width, buffer.height, 2)
    {
        for (int y = 0; y < buffer.height; ++y)
            std::memcpy(row(y), pixel_row(buffer, y), std::size_t(buffer.width) * 2);
    }
    ~PixmanImage() { pixman_image_unref(m_image); }
    PixmanImage(PixmanImage const&) = delete;
    PixmanImage& operator=(PixmanImage const&) = delete;

    pixman_image_t* get() const { return m_image; }
    unsigned char* row(int y) { return reinterpret_cast<unsigned char*>(m_bits.data()) + std::size_t(y) * std::size_t(m_stride); }
    int stride() const { return m_stride; }

private:
    int m_stride;
    std::vector<std::uint32_t> m_bits;
    pixman_image_t* m_image;
};

// A solid pixman source or mask.
class PixmanSolid {
public:
    PixmanSolid(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha)
    {
        pixman_color_t colour { red, green, blue, alpha };
        m_image = pixman_image_create_solid_fill(&colour);
    }
    ~PixmanSolid() { pixman_image_unref(m_image); }
    PixmanSolid(PixmanSolid const&) = delete;
    PixmanSolid& operator=(PixmanSolid const&) = delete;

    pixman_image_t* get() const { return m_image; }

private:
    pixman_image_t* m_image;
};

#endif

} // namespace gfx_bench
