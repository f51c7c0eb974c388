/*
 * Checks the operator that blends source pixels over a destination by the level in the low five
 * bits of a mask picture. picture_of wraps a buffer as the mask, the operator is built from it,
 * and a run is drawn straight onto a small array through the copy, shifted or scaled form. The
 * column and row passed with a run choose the mask pixels. Ownership of the mask is followed by
 * counting live buffers.
 */
#include "pixel_fixture.h"

#include <toolkit/graphics/masked_blend_span_op.h>

#include <gtest/gtest.h>

namespace {

using gfx_test::make_buffer;

Picture picture_of(std::unique_ptr<PixelBuffer> buffer)
{
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), u"mask")));
}

TEST(MaskedBlend, BlendsByTheMasksBlueChannel)
{
    struct Case {
        Pixel destination;
        Pixel source;
        Pixel mask;
        Pixel expected;
    };
    // Below level 31 each channel moves from destination to source by level / 32, rounded down:
    // from 31 to 0 at level 1 gives 31 - 31 / 32, so 30, and with the mark 0xF7BE.
    Case const cases[] = {
        { 0x0000, 0xFFFF, 16, 0x7BEF },
        { 0xFFFF, 0x0000, 16, 0x7BEF },
        { 0xFFFF, 0x0000, 1, 0xF7BE },
        { 0x1234, 0x4321, 0, 0x1234 },
        { 0x1234, 0x4321, 31, 0x4321 },
        // Only the blue channel of the mask counts.
        { 0x0000, 0xFFFF, 0xFFE0 | 16, 0x7BEF },
        // Even a blend that changes nothing carries the opaque mark.
        { 0x0000, 0x0000, 8, 0x0020 },
        // Red 4 -> 20 at m = 24: 4 + 16 * 24 / 32 = 16; green 10 -> 50: 10 + 40 * 24 / 32 = 40, marked 41.
        { 0x2140, 0xA640, 24, Pixel(16 << 11 | 41 << 5) },
    };
    for (auto const& c : cases) {
        auto mask = make_buffer(1, 1, c.mask);
        MaskedBlendSpanOp op(picture_of(std::move(mask)));
        Pixel d = c.destination;
        op.copy_span(&d, &d + 1, &c.source, 0, 0);
        EXPECT_EQ(d, c.expected) << "mask " << c.mask << " source " << c.source << " over " << c.destination;
        d = c.destination;
        op.shifted_span(&d, &c.source, 0, 1, 0, 0);
        EXPECT_EQ(d, c.expected) << "shifted, mask " << c.mask;
    }
}

class MaskRows : public gfx_test::PitchTest { };
INSTANTIATE_TEST_SUITE_P(Pitches, MaskRows, ::testing::ValuesIn(gfx_test::paddings), gfx_test::padding_name);

// The mask is read at the source's own column and row; where it has no pixel the destination stays.
TEST_P(MaskRows, ReadsTheMaskAtTheSourcePositionAndNothingOutsideIt)
{
    MaskedBlendSpanOp op(picture_of(make_buffer({ { 31, 0, 31 }, { 0, 31, 0 } })));
    std::vector<Pixel> source { 0x1111, 0x2222, 0x3333, 0x4444, 0x5555 };

    std::vector<Pixel> d(5, 0xEEEE);
    // The run starts at mask column -1, so its five pixels meet columns -1 to 3, of which only 0
    // and 2 hold 31. Level 31 copies the source exactly: 0x4444 arrives without the opaque mark.
    op.copy_span(d.data(), d.data() + 5, source.data(), -1, 0);
    EXPECT_EQ(d, (std::vector<Pixel> { 0xEEEE, 0x2222, 0xEEEE, 0x4444, 0xEEEE }));

    d.assign(5, 0xEEEE);
    op.copy_span(d.data(), d.data() + 3, source.data(), 0, 1);
    EXPECT_EQ(d, (std::vector<Pixel> { 0xEEEE, 0x2222, 0xEEEE, 0xEEEE, 0xEEEE }));

    for (int row : { -1, 2, 1000 }) {
        d.assign(5, 0xEEEE);
        op.copy_span(d.data(), d.data() + 5, source.data(), 0, row);
        op.scaled_span(d.data(), d.data() + 5, source.data(), 0, 1024, row);
        EXPECT_EQ(d, std::vector<Pixel>(5, 0xEEEE)) << "row " << row;
    }

    // The scaled form reads the mask at the column it fetched.
    d.assign(5, 0xEEEE);
    // Positions count in 1/1024 of a pixel, so a step of 512 fetches columns 0, 0, 1, 1; the fifth
    // pixel lies outside the run.
    op.scaled_span(d.data(), d.data() + 4, source.data(), 0, 512, 0);
    EXPECT_EQ(d, (std::vector<Pixel> { 0x1111, 0x1111, 0xEEEE, 0xEEEE, 0xEEEE }));
}

TEST(MaskedBlend, AFreshOperatorLeavesTheDestination)
{
    MaskedBlendSpanOp op;
    EXPECT_EQ(op.mask(), Picture());
    Pixel d = 0x1234, s = 0x4321;
    op.copy_span(&d, &d + 1, &s, 0, 0);
    EXPECT_EQ(d, 0x1234);
}

TEST(MaskedBlend, CloneSharesTheMasksPixels)
{
    int live = device::live_pixel_buffers();
    std::unique_ptr<SpanOp> copy;
    {
        MaskedBlendSpanOp op(picture_of(make_buffer(2, 1, 31)));
        copy = op.clone();
        // The operator and its clone hold the one source; when the block ends the clone is its
        // last owner, and resetting it must free the buffer.
        EXPECT_EQ(op.mask().source_handle().share_count(), 2);
    }
    EXPECT_EQ(device::live_pixel_buffers(), live + 1) << "the clone keeps the mask alive";
    Pixel d[2] = { 1, 1 }, s[2] = { 7, 8 };
    copy->copy_span(d, d + 2, s, 0, 0);
    EXPECT_EQ(d[1], 8);
    copy.reset();
    EXPECT_EQ(device::live_pixel_buffers(), live);
}

} // namespace
