/*
 * Checks the 16-bit pixel buffers that create_pixel_buffer hands out: their size and zeroed
 * content, the sizes refused, and the guard area after each row when padding is switched on. The
 * tests steer the device through process-wide switches, namely padding, pending failures and call
 * counts, and the live count shows that a buffer is given back when its owner goes out of scope.
 */
#include <device/control.h>
#include <device/display.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

class PixelBuffers : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Padding and pending failures outlive a test, so a test that stops at a failed ASSERT
        // would otherwise change the buffers of the next one.
        device::set_pixel_buffer_padding(0);
        device::clear_failures();
    }
};

TEST_F(PixelBuffers, MakesZeroedBuffersOfTheSizeAsked)
{
    int live = device::live_pixel_buffers();
    {
        auto buffer = create_pixel_buffer(5, 3);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width, 5);
        EXPECT_EQ(buffer->height, 3);
        // Five pixels of two bytes make 10, so without padding the rows are packed and not rounded
        // up to a multiple of four.
        EXPECT_EQ(buffer->pitch, 10);
        for (int y = 0; y < 3; ++y) {
            auto const* row = reinterpret_cast<std::uint16_t const*>(
                reinterpret_cast<unsigned char const*>(buffer->pixels) + y * buffer->pitch);
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(row[x], 0);
        }
        EXPECT_EQ(device::live_pixel_buffers(), live + 1);

        auto empty = create_pixel_buffer(0, 0);
        ASSERT_TRUE(empty) << "a buffer without pixels is still a buffer";
        EXPECT_EQ(empty->width, 0);
        EXPECT_EQ(empty->height, 0);
    }
    EXPECT_EQ(device::live_pixel_buffers(), live);
}

TEST_F(PixelBuffers, RefusesSizesItCannotMake)
{
    struct Case {
        int width, height;
    };
    // A side of 16384 passes on its own, as the last check shows, but 16384 x 16384 would need 512
    // MiB and is refused, so the total is bounded too.
    Case const cases[] = { { -1, 4 }, { 4, -1 }, { 16385, 1 }, { 1, 16385 }, { 16384, 16384 }, { INT_MAX, INT_MAX },
        { INT_MIN, 2 } };
    for (auto const& c : cases)
        EXPECT_FALSE(create_pixel_buffer(c.width, c.height)) << c.width << " x " << c.height;
    EXPECT_TRUE(create_pixel_buffer(16384, 1));
}

TEST_F(PixelBuffers, FailureSwitchRefusesTheNextBuffers)
{
    device::reset_call_counts();
    device::fail("create_pixel_buffer", 2);
    EXPECT_FALSE(create_pixel_buffer(2, 2));
    EXPECT_FALSE(create_pixel_buffer(2, 2));
    EXPECT_TRUE(create_pixel_buffer(2, 2));
    // The two refused calls are counted as well.
    EXPECT_EQ(device::call_count("create_pixel_buffer"), 3u);
}

TEST_F(PixelBuffers, PaddedRowsAreWiderThanTheirPixelsAndGuarded)
{
    device::set_pixel_buffer_padding(3);
    auto buffer = create_pixel_buffer(4, 2);
    ASSERT_TRUE(buffer);
    // The padding is given in pixels: (4 + 3) * 2 = 14 bytes.
    EXPECT_EQ(buffer->pitch, 14);
    EXPECT_TRUE(device::pixel_buffer_padding_intact(*buffer));

    // The last pixel of every row is inside; the one after it is the guard.
    auto* bytes = reinterpret_cast<unsigned char*>(buffer->pixels);
    std::uint16_t value = 0x1234;
    // Row 1 starts at byte 14; its fourth pixel takes bytes 6 and 7 of the row, and the guard runs
    // from 8 to 13.
    std::memcpy(bytes + buffer->pitch + 6, &value, 2);
    EXPECT_TRUE(device::pixel_buffer_padding_intact(*buffer));
    std::memcpy(bytes + buffer->pitch + 8, &value, 2);
    EXPECT_FALSE(device::pixel_buffer_padding_intact(*buffer));

    device::set_pixel_buffer_padding(0);
    EXPECT_EQ(create_pixel_buffer(4, 2)->pitch, 8);
}

} // namespace
