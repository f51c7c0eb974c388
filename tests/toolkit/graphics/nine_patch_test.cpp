/*
 * Tests how a picture is stretched over a destination: the borders keep their pixels, the middle
 * repeats as a tile, and clipping trims the result without moving it. nine_patch_axis lays out one
 * axis as numbers; the drawing tests run Picture::draw through a RenderSurface and a span operator
 * and compare the buffer pixel by pixel. Many sources are numbered buffers, whose values tell
 * which source pixel was fetched. Further tests cover equality, shared ownership of the source,
 * the key mask and making a surface from a region.
 */
#include "pixel_fixture.h"

#include <toolkit/graphics/nine_patch.h>
#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>

#include <gtest/gtest.h>

namespace {

using namespace gfx_test;

// Takes over the buffer and gives a picture of the whole of it, with border points at (0, 0) and
// at the size, so that the entire source is the tile.
Picture picture_of(std::unique_ptr<PixelBuffer> buffer)
{
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), u"test")));
}

// The example strip: 10 pixels, borders 3 and 3, a tile of 4 (columns 3 to 6).
struct Layout {
    // start is a destination position, first_start and last_start are source positions, and phase
    // is how far into the tile the first visible middle pixel lies.
    int start, length, first_start, first_count, last_start, last_count, middle_count, phase;
};

void expect_layout(NinePatchAxis const& axis, Layout const& expected)
{
    EXPECT_EQ(axis.destination_start, expected.start);
    EXPECT_EQ(axis.length, expected.length);
    EXPECT_EQ(axis.first_start, expected.first_start);
    EXPECT_EQ(axis.first_count, expected.first_count);
    EXPECT_EQ(axis.last_start, expected.last_start);
    EXPECT_EQ(axis.last_count, expected.last_count);
    EXPECT_EQ(axis.middle_count, expected.middle_count);
    EXPECT_EQ(axis.phase, expected.phase);
    // The three parts must cover the clipped length exactly, with no gap and no overlap.
    EXPECT_EQ(axis.first_count + axis.middle_count + axis.last_count, axis.length);
}

TEST(NinePatchAxis, LaysOutBordersAndMiddle)
{
    struct Case {
        int position, size, clip_start, clip_end;
        Layout expected;
    };
    // At size 14 the borders take 3 + 3 and the middle 8. At size 4 one pixel stays with the
    // middle and the other three are split 2 and 1, so the last border starts at source column 9.
    // A clip from 5 removes the 3 border pixels and 2 of the middle, which leaves 6 and a phase of
    // 2.
    Case const cases[] = {
        { 0, 14, 0, 14, { 0, 14, 0, 3, 7, 3, 8, 0 } },
        // Too small for both borders: they share the size, the last keeps its last pixels.
        { 0, 4, 0, 4, { 0, 4, 0, 2, 9, 1, 1, 0 } },
        { 0, 5, 0, 5, { 0, 5, 0, 2, 8, 2, 1, 0 } },
        { 0, 1, 0, 1, { 0, 1, 0, 0, 10, 0, 1, 0 } },
        { 0, 6, 0, 6, { 0, 6, 0, 3, 8, 2, 1, 0 } },
        { 0, 7, 0, 7, { 0, 7, 0, 3, 7, 3, 1, 0 } },
        // Cut at the front: into the first border, into the middle (phase 2 of the tile), into the last.
        { 0, 14, 2, 14, { 2, 12, 2, 1, 7, 3, 8, 0 } },
        { 0, 14, 5, 14, { 5, 9, 0, 0, 7, 3, 6, 2 } },
        { -6, 14, 0, 8, { 0, 8, 0, 0, 7, 3, 5, 3 } },
        { 0, 14, 12, 14, { 12, 2, 0, 0, 8, 2, 0, 0 } },
        // Cut at the back: the last border goes first, then the middle.
        { 0, 14, 0, 12, { 0, 12, 0, 3, 7, 1, 8, 0 } },
        { 0, 14, 0, 5, { 0, 5, 0, 3, 7, 0, 2, 0 } },
        { 0, 14, 0, 2, { 0, 2, 0, 2, 7, 0, 0, 0 } },
        { 10, 14, 15, 20, { 15, 5, 0, 0, 7, 0, 5, 2 } },
        { 0, 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position << " size " << c.size << " clip " << c.clip_start << "-"
                                        << c.clip_end);
        expect_layout(nine_patch_axis(c.position, c.size, 0, 3, 7, 10, c.clip_start, c.clip_end), c.expected);
    }
}

class NinePatch : public PitchTest { };
INSTANTIATE_TEST_SUITE_P(Pitches, NinePatch, ::testing::ValuesIn(paddings), padding_name);

// A one-row strip whose pixels are their columns.
Picture strip_picture()
{
    auto strip = numbered_buffer(10, 1);
    Picture whole = picture_of(std::move(strip));
    // Vertically the border points are 0 and 1, so there is no top or bottom border and the single
    // row is the tile.
    return Picture(whole, { 0, 0 }, { 3, 0 }, { 7, 1 }, { 10, 1 }, false, 0);
}

TEST_P(NinePatch, StripWidthsAndClips)
{
    Pixel const e = 0xEEEE;
    struct Case {
        int x, width, clip_left;
        std::vector<Pixel> expected;
    };
    // Drawn 4 wide, the strip gives columns 0 and 1, one tile pixel 3, then 9. With the clip at 5
    // the tile goes on at column 5 rather than starting again at 3, and at x = 6 the buffer's end
    // cuts the run after ten pixels.
    Case const cases[] = {
        { 0, 14, 0, { 0, 1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 7, 8, 9, e, e } },
        { 0, 4, 0, { 0, 1, 3, 9, e, e, e, e, e, e, e, e, e, e, e, e } },
        { 0, 14, 5, { e, e, e, e, e, 5, 6, 3, 4, 5, 6, 7, 8, 9, e, e } },
        { 2, 10, 0, { e, e, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, e, e, e, e } },
        { 6, 14, 0, { e, e, e, e, e, e, 0, 1, 2, 3, 4, 5, 6, 3, 4, 5 } },
    };
    Picture picture = strip_picture();
    for (auto const& c : cases) {
        auto buffer = make_buffer(16, 1, e);
        RenderSurface view(*buffer);
        view.intersect_clip({ c.clip_left, 0 }, { 16, 1 });
        picture.draw(view, { c.x, 0 }, { c.width, 1 }, CopySpanOp());
        EXPECT_EQ(rows_of(*buffer)[0], c.expected) << "at " << c.x << " width " << c.width << " clip " << c.clip_left;
    }
}

// Both axes: the result is the source at (column map[x], row map[y]).
TEST_P(NinePatch, BothAxesStretchIndependently)
{
    auto source = numbered_buffer(5, 4);
    Picture picture(picture_of(std::move(source)), { 0, 0 }, { 1, 1 }, { 4, 3 }, { 5, 4 }, false, 0);
    auto buffer = make_buffer(9, 7, 0xEEEE);
    RenderSurface view(*buffer);
    picture.draw(view, { 1, 1 }, { 8, 5 }, CopySpanOp());
    // The tile is columns 1 to 3 and rows 1 to 2. A width of 8 leaves 6 pixels between the
    // borders, two full tiles; a height of 5 leaves 3, so the second tile is cut after row 1. -1
    // marks what lies outside the drawn rectangle.
    int const columns[] = { -1, 0, 1, 2, 3, 1, 2, 3, 4 };
    int const rows[] = { -1, 0, 1, 2, 1, 3, -1 };
    auto drawn = rows_of(*buffer);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            Pixel expected = columns[x] < 0 || rows[y] < 0 ? 0xEEEE : Pixel(rows[y] * 100 + columns[x]);
            EXPECT_EQ(drawn[y][x], expected) << x << "," << y;
        }
    }
}

TEST_P(NinePatch, ZoomDrawsBlocksOfTwo)
{
    auto source = numbered_buffer(3, 2);
    Picture whole = picture_of(std::move(source));
    // The points are in zoomed pixels: 3 x 2 at a shift of 1 is 6 x 4, and the tile from 2 to 4 is
    // source column 1. Eight pixels leave 4 for the middle, so that block of two is drawn twice.
    Picture zoomed(whole, { 0, 0 }, { 2, 2 }, { 4, 4 }, { 6, 4 }, false, 1);
    auto buffer = make_buffer(8, 5, 0xEEEE);
    RenderSurface view(*buffer);
    zoomed.draw(view, { 0, 0 }, { 8, 4 }, CopySpanOp());
    Pixel const e = 0xEEEE;
    EXPECT_EQ(rows_of(*buffer), (Rows {
                                    { 0, 0, 1, 1, 1, 1, 2, 2 },
                                    { 0, 0, 1, 1, 1, 1, 2, 2 },
                                    { 100, 100, 101, 101, 101, 101, 102, 102 },
                                    { 100, 100, 101, 101, 101, 101, 102, 102 },
                                    { e, e, e, e, e, e, e, e },
                                }));
}

// A middle with no tile is left as it was, and nothing is read outside the source.
TEST_P(NinePatch, AnEmptyTileDrawsNoMiddle)
{
    auto source = numbered_buffer(4, 1);
    // Both border points have x = 2, so the tile has no width: of 7 pixels the borders take 2 and
    // 2, and the 3 between keep 0xEEEE. The one source row is still tiled down both rows.
    Picture picture(picture_of(std::move(source)), { 0, 0 }, { 2, 0 }, { 2, 1 }, { 4, 1 }, false, 0);
    auto buffer = make_buffer(8, 2, 0xEEEE);
    RenderSurface view(*buffer);
    picture.draw(view, { 0, 0 }, { 7, 2 }, CopySpanOp());
    Pixel const e = 0xEEEE;
    EXPECT_EQ(rows_of(*buffer), (Rows { { 0, 1, e, e, e, 2, 3, e }, { 0, 1, e, e, e, 2, 3, e } }));

    auto other = make_buffer(6, 6, 0xEEEE);
    RenderSurface other_view(*other);
    Picture().draw(other_view, { 0, 0 }, { 6, 6 }, CopySpanOp());
    EXPECT_EQ(rows_of(*other), Rows(6, std::vector<Pixel>(6, 0xEEEE))) << "the empty picture draws nothing";
}

TEST_P(NinePatch, HostilePointsNeverReachOutsideTheSource)
{
    auto source = numbered_buffer(4, 4);
    Picture whole = picture_of(std::move(source));
    struct Case {
        Point origin, border_start, border_end, source_end;
        int zoom;
    };
    Case const cases[] = {
        { { 0, 0 }, { 2, 2 }, { 3, 3 }, { 40, 40 }, 0 },
        { { -5, -5 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, 0 },
        { { 3, 3 }, { 1, 1 }, { 0, 0 }, { 2, 2 }, 0 },
        { { 0, 0 }, { 9, 9 }, { 2, 2 }, { 1, 1 }, 0 },
        { { 0, 0 }, { 4, 4 }, { 8, 8 }, { 10, 10 }, 1 },
        { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 2147483647, 2147483647 }, 31 },
        { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, -3 },
    };
    for (auto const& c : cases) {
        Picture picture(whole, c.origin, c.border_start, c.border_end, c.source_end, false, c.zoom);
        auto const& p = picture.points();
        Size limit = Size(4, 4);
        int zoom = picture.zoom_shift();
        EXPECT_GE(zoom, 0);
        // The points must come out in order on both axes, from (0, 0) through the origin and the
        // borders to the end, whatever order they were given in.
        for (auto [low, high] : { std::pair { Point(0, 0), p.source_origin }, std::pair { p.source_origin, p.border_start },
                 std::pair { p.border_start, p.border_end }, std::pair { p.border_end, p.source_end } }) {
            EXPECT_LE(low.x, high.x);
            EXPECT_LE(low.y, high.y);
        }
        // Widened to 64 bits because a limit of 4 shifted by a zoom of 31 does not fit in an int.
        EXPECT_LE(std::int64_t(p.source_end.x), std::int64_t(limit.x) << zoom);
        EXPECT_LE(std::int64_t(p.source_end.y), std::int64_t(limit.y) << zoom);
        auto buffer = make_buffer(12, 12, 0);
        RenderSurface view(*buffer);
        picture.draw(view, { -3, -2 }, { 20, 20 }, CopySpanOp());
        // Called only for its check that no row was written past its end; the pixels are dropped.
        rows_of(*buffer);
    }
    // Points that fit are kept.
    Picture fits(whole, { 1, 0 }, { 2, 1 }, { 3, 3 }, { 4, 4 }, true, 0);
    EXPECT_EQ(fits.source_origin(), Point(1, 0));
    EXPECT_EQ(fits.border_start(), Point(2, 1));
    EXPECT_EQ(fits.border_end(), Point(3, 3));
    EXPECT_EQ(fits.source_end(), Point(4, 4));
}

TEST_P(NinePatch, DrawsThroughTheOperatorAndInsideTheClip)
{
    auto source = make_buffer({ { key_colour, 5 }, { 6, key_colour } });
    Picture picture = picture_of(std::move(source));
    auto buffer = make_buffer(4, 4, 1);
    RenderSurface view(*buffer);
    // The second argument is a size: columns 1 to 2 and rows 0 to 2 may change. Row 0 tiles as
    // key, 5, key, 5, and of the two columns inside only column 1 is not the key.
    ClipScope clip(view, { 1, 0 }, { 2, 3 });
    picture.draw(view, { 0, 0 }, { 4, 4 }, KeyCopySpanOp());
    EXPECT_EQ(rows_of(*buffer), (Rows { { 1, 5, 1, 1 }, { 1, 1, 6, 1 }, { 1, 5, 1, 1 }, { 1, 1, 1, 1 } }));

    // A view's own clip may reach past its buffer; the drawing stops at the buffer.
    auto small = make_buffer(3, 2, 1);
    RenderSurface wide_view(*small, { -5, -5 }, { 50, 50 });
    // Buffer pixel (0, 0) falls on picture pixel (1, 1), so the tiling starts with the key colour,
    // which this operator copies.
    picture.draw(wide_view, { -1, -1 }, { 10, 10 }, CopySpanOp());
    EXPECT_EQ(rows_of(*small), (Rows { { key_colour, 6, key_colour }, { 5, key_colour, 5 } }));
}

TEST(Pictures, EqualityIgnoresTheFlag)
{
    Picture whole = picture_of(make_buffer(4, 4));
    Picture a(whole, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, false, 0);
    Picture b(whole, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, true, 0);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b.flag());
    EXPECT_NE(a, Picture(whole, { 0, 0 }, { 1, 1 }, { 3, 2 }, { 4, 4 }, false, 0));
    EXPECT_NE(a, Picture(whole, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, false, 1)) << "zoom counts";
    Picture same_pixels_elsewhere = picture_of(make_buffer(4, 4));
    EXPECT_NE(a, Picture(same_pixels_elsewhere, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, false, 0))
        << "the source counts by identity";
    EXPECT_EQ(Picture(), default_picture());
    EXPECT_EQ(&Picture().source(), empty_picture().get());
    EXPECT_EQ(empty_picture()->size(), Size(1, 1));
    EXPECT_NE(whole, Picture());
}

TEST(Pictures, CopiesShareTheSourceUntilTheLastGoes)
{
    int live = device::live_pixel_buffers();
    {
        Picture a = picture_of(make_buffer(3, 2));
        EXPECT_EQ(a.size(), Size(3, 2));
        EXPECT_EQ(a.border_end(), Point(3, 2));
        EXPECT_EQ(a.border_start(), Point(0, 0));
        Picture b = a;
        Picture c;
        c = b;
        EXPECT_EQ(a.source_handle().share_count(), 3);
        EXPECT_EQ(c, a);
        a = Picture();
        b = Picture();
        EXPECT_EQ(device::live_pixel_buffers(), live + 1);
        EXPECT_EQ(c.source().name(), u"test");
    }
    EXPECT_EQ(device::live_pixel_buffers(), live);
}

TEST(Pictures, KeyMaskKeepsRedAndTheMark)
{
    Picture picture = picture_of(make_buffer({ { key_colour, 0xFFFF, 0x1234, 0x07DF } }));
    picture.source().apply_key_mask();
    // Pixels other than the key keep only the bits of 0xF820: 0x1234 gives 0x1020, and 0x07DF,
    // whose mark bit is clear, gives 0.
    EXPECT_EQ(rows_of(*picture.source().buffer()), (Rows { { key_colour, 0xF820, 0x1020, 0x0000 } }));
}

TEST_P(NinePatch, SurfaceFromAPicture)
{
    auto source = numbered_buffer(5, 4);
    Picture region(picture_of(std::move(source)), { 1, 1 }, { 1, 1 }, { 4, 3 }, { 4, 3 }, false, 0);
    std::int64_t area = total_surface_area();
    RenderSurface surface({ 9, 9 });
    surface.recreate_from_picture(region);
    EXPECT_EQ(surface.size(), Size(3, 2));
    // The surface's first 81 pixels must leave the total when it is recreated, so only 3 * 2 = 6
    // are added.
    EXPECT_EQ(total_surface_area(), area + 6);
    EXPECT_EQ(rows_of(*surface.target()), (Rows { { 101, 102, 103 }, { 201, 202, 203 } }));
}

} // namespace
