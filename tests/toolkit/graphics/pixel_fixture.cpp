/*
 * Makes pixel buffers and reads them back, going through pixel_row for each pixel so that the row
 * padding in force does not matter. The filling make_buffer is the base: the other two makers call
 * it and then overwrite its zeros.
 */
#include "pixel_fixture.h"

namespace gfx_test {

std::unique_ptr<PixelBuffer> make_buffer(int width, int height, Pixel fill)
{
    auto buffer = create_pixel_buffer(width, height);
    if (!buffer)
        throw std::runtime_error("the kit made no buffer");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel_row(*buffer, y)[x] = fill;
    }
    return buffer;
}

std::unique_ptr<PixelBuffer> make_buffer(Rows const& rows)
{
    int height = int(rows.size());
    // The first row sets the width, so later rows must be at least as long; an empty list asks for
    // 0 x 0.
    int width = height ? int(rows[0].size()) : 0;
    auto buffer = make_buffer(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel_row(*buffer, y)[x] = rows[std::size_t(y)][std::size_t(x)];
    }
    return buffer;
}

// Beyond 100 columns the values repeat: (100, 0) and (0, 1) would both hold 100.
std::unique_ptr<PixelBuffer> numbered_buffer(int width, int height)
{
    auto buffer = make_buffer(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel_row(*buffer, y)[x] = Pixel(y * 100 + x);
    }
    return buffer;
}

Rows rows_of(PixelBuffer const& buffer)
{
    EXPECT_TRUE(device::pixel_buffer_padding_intact(buffer)) << "a write went past the end of a row";
    Rows rows(std::size_t(buffer.height), std::vector<Pixel>(std::size_t(buffer.width)));
    for (int y = 0; y < buffer.height; ++y) {
        for (int x = 0; x < buffer.width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = pixel_row(buffer, y)[x];
    }
    return rows;
}

Pixel pixel_at(PixelBuffer const& buffer, int x, int y) { return pixel_row(buffer, y)[x]; }

} // namespace gfx_test
