// Small pixel buffers for the graphics tests, written and read back row by row through the pitch.
#pragma once

#include <toolkit/graphics/pixel.h>

#include <device/display.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gfx_test {

using Rows = std::vector<std::vector<Pixel>>;

std::unique_ptr<PixelBuffer> make_buffer(int width, int height, Pixel fill = 0);
std::unique_ptr<PixelBuffer> make_buffer(Rows const& rows);
// A buffer whose pixel at (x, y) is y * 100 + x: every pixel tells where it came from.
std::unique_ptr<PixelBuffer> numbered_buffer(int width, int height);
// The pixels of the buffer; fails the test when anything was written past the end of a row.
Rows rows_of(PixelBuffer const& buffer);
Pixel pixel_at(PixelBuffer const& buffer, int x, int y);

// Runs each test with packed rows and with rows padded by an odd number of pixels, so that code
// which assumes a pitch of 2 × width, or 32-bit aligned rows, fails.
class PitchTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { device::set_pixel_buffer_padding(GetParam()); }
    void TearDown() override { device::set_pixel_buffer_padding(0); }
};

// The paddings a PitchTest runs with, and the names of their runs ("Packed", "Padded3"):
// INSTANTIATE_TEST_SUITE_P(Pitches, Suite, ValuesIn(paddings), padding_name).
inline std::vector<int> const paddings { 0, 3 };
inline std::string padding_name(::testing::TestParamInfo<int> const& info)
{
    return info.param == 0 ? "Packed" : "Padded" + std::to_string(info.param);
}

} // namespace gfx_test
