/*
 * Checks how a surface owns, resizes, clips and draws into pixel buffers, mostly by comparing the
 * buffer's rows with rows written out by hand. The TEST_P cases run once per row padding, so a
 * draw that mixes up row width and row pitch shows up. Surface area and live buffers are counted
 * across the whole process, so tests read the counts first and compare differences. Clips are
 * half-open: the end is the first column and row that is not drawn.
 */
#include "pixel_fixture.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>

#include <device/control.h>

#include <gtest/gtest.h>

namespace {

using namespace gfx_test;

class Surfaces : public PitchTest {
protected:
    void TearDown() override
    {
        // A failure armed with device::fail and not used up would otherwise hit a buffer request
        // in a later test.
        device::clear_failures();
        PitchTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Pitches, Surfaces, ::testing::ValuesIn(paddings), padding_name);

TEST_P(Surfaces, OwningSurfacesCountTheirArea)
{
    std::int64_t area = total_surface_area();
    int live = device::live_pixel_buffers();
    {
        RenderSurface empty;
        EXPECT_EQ(empty.size(), Size(0, 0));
        EXPECT_TRUE(empty.has_no_pixels());
        // The result of recreate tells whether the size changed: false here and for 100 × 50 over
        // 100 × 50, true for 20 × 10 and for going down to nothing.
        EXPECT_FALSE(empty.recreate({ 0, 0 })) << "an empty surface stays empty";

        RenderSurface surface({ 100, 50 });
        EXPECT_EQ(surface.size(), Size(100, 50));
        EXPECT_FALSE(surface.has_no_pixels());
        EXPECT_EQ(surface.clip_end(), Point(100, 50));
        EXPECT_EQ(total_surface_area(), area + 5000);

        EXPECT_FALSE(surface.recreate({ 100, 50 }));
        EXPECT_EQ(total_surface_area(), area + 5000);

        EXPECT_TRUE(surface.recreate({ 20, 10 }));
        EXPECT_EQ(total_surface_area(), area + 200);
        EXPECT_EQ(device::live_pixel_buffers(), live + 1) << "the old buffer is freed";

        // Size 0 × 0 gives the buffer back but leaves the surface usable, as the 7 × 3 after it
        // shows.
        EXPECT_TRUE(surface.recreate({ 0, 0 }));
        EXPECT_EQ(total_surface_area(), area);
        EXPECT_EQ(surface.size(), Size(0, 0));
        EXPECT_TRUE(surface.has_no_pixels());

        EXPECT_TRUE(surface.recreate({ 7, 3 }));
        EXPECT_EQ(total_surface_area(), area + 21);
    }
    // Both surfaces are gone here, so the destructor has to give back the last 21 pixels and their
    // buffer.
    EXPECT_EQ(total_surface_area(), area);
    EXPECT_EQ(device::live_pixel_buffers(), live);
}

TEST_P(Surfaces, RecreateResetsTheWholeClip)
{
    RenderSurface surface({ 40, 40 });
    // This clip lies wholly outside the coming 10 × 10 surface. Were it kept across the resize,
    // the fill below would draw nothing.
    surface.intersect_clip({ 30, 30 }, { 35, 35 });
    ASSERT_TRUE(surface.recreate({ 10, 10 }));
    EXPECT_EQ(surface.clip_origin(), Point(0, 0));
    EXPECT_EQ(surface.clip_end(), Point(10, 10));
    surface.fill({ 0, 0 }, { 10, 10 }, SolidFillOp(5));
    EXPECT_EQ(rows_of(*surface.target()), Rows(10, std::vector<Pixel>(10, 5)));
}

TEST_P(Surfaces, WithoutABufferFromTheKitNothingIsDrawn)
{
    std::int64_t area = total_surface_area();
    // Armed before the surface is made, so its constructor meets the failure. The constructor does
    // not report it: the surface is left at 0 × 0 and no area is counted.
    device::fail("create_pixel_buffer", 1);
    RenderSurface surface({ 8, 8 });
    EXPECT_EQ(surface.size(), Size(0, 0));
    EXPECT_TRUE(surface.has_no_pixels());
    EXPECT_EQ(total_surface_area(), area);

    auto buffer = make_buffer(4, 4, 3);
    RenderSurface view(*buffer);
    // A surface without a buffer must do nothing both as destination and as source, so the view
    // keeps its 3s.
    surface.fill({ 0, 0 }, { 8, 8 }, SolidFillOp(1));
    surface.blit(view, { 0, 0 }, CopySpanOp());
    surface.stretch_blit(view, { 0, 0 }, { 4, 4 }, CopySpanOp());
    view.blit(surface, { 0, 0 }, CopySpanOp());
    EXPECT_EQ(rows_of(*buffer), Rows(4, std::vector<Pixel>(4, 3)));

    EXPECT_TRUE(surface.recreate({ 8, 8 })) << "the next try asks the kit again";
    EXPECT_EQ(surface.size(), Size(8, 8));
}

// A view owns nothing, yet it is where frames are drawn.
TEST_P(Surfaces, ViewsDrawAndAreNotCounted)
{
    std::int64_t area = total_surface_area();
    auto buffer = make_buffer(6, 4, 0);
    {
        RenderSurface view(*buffer);
        EXPECT_EQ(total_surface_area(), area);
        EXPECT_EQ(view.size(), Size(6, 4));
        // A view has a size but no pixels of its own. The answer is about ownership, so it does
        // not tell whether drawing will work.
        EXPECT_TRUE(view.has_no_pixels());
        view.fill({ 1, 1 }, { 2, 2 }, SolidFillOp(4));

        RenderSurface picture({ 2, 1 });
        picture.fill({ 0, 0 }, { 2, 1 }, SolidFillOp(8));
        // The blit covers columns 4 and 5 of the last row, and the stretch spreads the same two
        // pixels over columns 0 to 3. Together they make the row of 8s.
        picture.blit(view, { 4, 3 }, CopySpanOp());
        picture.stretch_blit(view, { 0, 3 }, { 4, 1 }, CopySpanOp());
    }
    EXPECT_EQ(rows_of(*buffer),
        (Rows { { 0, 0, 0, 0, 0, 0 }, { 0, 4, 4, 0, 0, 0 }, { 0, 4, 4, 0, 0, 0 }, { 8, 8, 8, 8, 8, 8 } }));
    EXPECT_EQ(total_surface_area(), area);
}

TEST_P(Surfaces, ViewWithAClipOfItsOwn)
{
    auto buffer = make_buffer(6, 2, 0);
    // The constructor does not cut this clip to the 6 × 2 buffer, so every draw has to hold itself
    // to the buffer as well as to the clip.
    RenderSurface view(*buffer, { 2, 0 }, { 40, 40 });
    EXPECT_EQ(view.clip_origin(), Point(2, 0));
    EXPECT_EQ(view.clip_end(), Point(40, 40)) << "stored as given";
    view.fill({ 0, 0 }, { 100, 100 }, SolidFillOp(1));
    EXPECT_EQ(rows_of(*buffer), (Rows { { 0, 0, 1, 1, 1, 1 }, { 0, 0, 1, 1, 1, 1 } }));

    RenderSurface source({ 8, 8 });
    source.fill({ 0, 0 }, { 8, 8 }, SolidFillOp(2));
    source.stretch_blit(view, { -3, -3 }, { 20, 20 }, CopySpanOp());
    EXPECT_EQ(rows_of(*buffer), (Rows { { 0, 0, 2, 2, 2, 2 }, { 0, 0, 2, 2, 2, 2 } }));
}

TEST_P(Surfaces, BlitAndStretchClipByTheDestination)
{
    auto buffer = make_buffer(4, 4, 0);
    RenderSurface view(*buffer);
    view.intersect_clip({ 1, 1 }, { 3, 3 });
    RenderSurface source({ 2, 2 });
    source.fill({ 0, 0 }, { 2, 2 }, SolidFillOp(6));
    // The 2 × 2 picture at (0, 0) and the clip from (1, 1) share just one pixel. The 4 × 4 stretch
    // below covers all four pixels of the clip.
    source.blit(view, { 0, 0 }, CopySpanOp());
    EXPECT_EQ(rows_of(*buffer), (Rows { { 0, 0, 0, 0 }, { 0, 6, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }));
    source.stretch_blit(view, { 0, 0 }, { 4, 4 }, CopySpanOp());
    EXPECT_EQ(rows_of(*buffer), (Rows { { 0, 0, 0, 0 }, { 0, 6, 6, 0 }, { 0, 6, 6, 0 }, { 0, 0, 0, 0 } }));
}

TEST_P(Surfaces, IntersectClipHoldsTheClipInsideTheTarget)
{
    struct Case {
        Point origin, end, expected_origin, expected_end;
    };
    // When either axis is empty, the whole end falls back to the origin: (5, 5) to (5, 9) becomes
    // (5, 5) to (5, 5). An origin past the target is kept as given, not pulled in.
    Case const cases[] = {
        { { 2, 3 }, { 5, 6 }, { 2, 3 }, { 5, 6 } },
        { { -4, -1 }, { 50, 50 }, { 0, 0 }, { 10, 8 } },
        { { 5, 5 }, { 5, 9 }, { 5, 5 }, { 5, 5 } },
        { { 6, 2 }, { 3, 7 }, { 6, 2 }, { 6, 2 } },
        { { 20, 20 }, { 30, 30 }, { 20, 20 }, { 20, 20 } },
    };
    RenderSurface surface({ 10, 8 });
    for (auto const& c : cases) {
        // Each call starts from the whole target and not from the clip before it: after (2, 3) to
        // (5, 6), the second case still gets (0, 0) to (10, 8).
        surface.intersect_clip(c.origin, c.end);
        EXPECT_EQ(surface.clip_origin(), c.expected_origin);
        EXPECT_EQ(surface.clip_end(), c.expected_end);
    }
    RenderSurface empty;
    empty.intersect_clip({ 1, 1 }, { 2, 2 });
    EXPECT_EQ(empty.clip_end(), Point(0, 0)) << "no target, no change";
}

TEST_P(Surfaces, ClipScopesNestAndRestore)
{
    RenderSurface surface({ 10, 10 });
    {
        // ClipScope takes an origin and a size, where intersect_clip takes an end: (2, 2) plus (6,
        // 6) ends at (8, 8).
        ClipScope outer(surface, { 2, 2 }, { 6, 6 });
        EXPECT_EQ(surface.clip_depth(), 1);
        EXPECT_EQ(surface.clip_origin(), Point(2, 2));
        EXPECT_EQ(surface.clip_end(), Point(8, 8));
        {
            // Asks for (0, 5) to (10, 15). Unlike a plain intersect_clip, it is cut by the clip
            // already in force.
            ClipScope inner(surface, { 0, 5 }, { 10, 10 });
            EXPECT_EQ(surface.clip_depth(), 2);
            EXPECT_EQ(surface.clip_origin(), Point(2, 5)) << "a pushed clip only shrinks";
            EXPECT_EQ(surface.clip_end(), Point(8, 8));
        }
        {
            ClipScope outside(surface, { 9, 0 }, { 1, 1 });
            EXPECT_EQ(surface.clip_origin(), surface.clip_end()) << "wholly outside: empty";
            // Nothing drawn under the empty clip may leave a mark. The last check of the test
            // finds only 0, which also needs a new surface to start out as 0.
            surface.fill({ 0, 0 }, { 10, 10 }, SolidFillOp(1));
            RenderSurface source({ 3, 3 });
            source.fill({ 0, 0 }, { 3, 3 }, SolidFillOp(2));
            source.blit(surface, { 2, 2 }, CopySpanOp());
            source.stretch_blit(surface, { 0, 0 }, { 10, 10 }, CopySpanOp());
        }
        EXPECT_EQ(surface.clip_origin(), Point(2, 2));
        EXPECT_EQ(surface.clip_end(), Point(8, 8));
    }
    EXPECT_EQ(surface.clip_depth(), 0);
    EXPECT_EQ(surface.clip_origin(), Point(0, 0));
    EXPECT_EQ(surface.clip_end(), Point(10, 10));
    EXPECT_EQ(rows_of(*surface.target()), Rows(10, std::vector<Pixel>(10, 0)));
}

TEST_P(Surfaces, ClipScopeEndsHeldToTheIntRange)
{
    // Origin plus size past the 32-bit range must not wrap round to a small or negative end.
    RenderSurface surface({ 10, 10 });
    {
        // 4 + INT32_MAX would wrap to a negative end and turn a clip meant to reach everything
        // into an empty one.
        ClipScope far(surface, { 4, 3 }, { INT32_MAX, INT32_MAX - 1 });
        EXPECT_EQ(surface.clip_origin(), Point(4, 3));
        EXPECT_EQ(surface.clip_end(), Point(10, 10));
    }
    {
        // Twice INT32_MIN wraps to exactly 0 in 32 bits, so a wrapped end would look like a valid
        // one.
        ClipScope before(surface, { INT32_MIN, INT32_MIN }, { INT32_MIN, 5 });
        EXPECT_EQ(surface.clip_origin(), surface.clip_end()) << "an end before the surface: empty";
    }
    EXPECT_EQ(surface.clip_end(), Point(10, 10));
}

TEST(SurfaceDeathTest, ResizingUnderAClipOrResizingAViewEndsTheProcess)
{
    // In this style the child runs the test binary afresh instead of going on from the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit with 3 is reached only if recreate returns, so exit code 0 shows that the process
    // ended before that.
    EXPECT_EXIT(
        {
            RenderSurface surface({ 4, 4 });
            ClipScope clip(surface, { 0, 0 }, { 2, 2 });
            surface.recreate({ 5, 5 });
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            auto buffer = create_pixel_buffer(4, 4);
            RenderSurface view(*buffer);
            view.recreate({ 5, 5 });
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "")
        << "a view's buffer belongs to someone else";
}

TEST(Points, HelpersWorkComponentWise)
{
    EXPECT_EQ(point_max({ 1, 9 }, { 4, -2 }), Point(4, 9));
    EXPECT_EQ(point_min({ 1, 9 }, { 4, -2 }), Point(1, -2));
    EXPECT_EQ(multiply_point({ 7, -7 }, 0.5), Point(3, -3)) << "truncated toward zero";
    EXPECT_EQ(divide_point({ 7, -7 }, 2.0), Point(3, -3));
    EXPECT_EQ(multiply_point({ 3, 5 }, 1.5), Point(4, 7));
    Point p { 10, -10 };
    multiply_point_in_place(p, 0.3);
    EXPECT_EQ(p, Point(3, -3));
    // 3 / -2 is -1.5 and becomes -1; rounding down would give -2.
    divide_point_in_place(p, -2.0);
    EXPECT_EQ(p, Point(-1, 1));
}

} // namespace
