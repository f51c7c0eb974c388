/*
 * Runs screen transitions between two pictures and checks their timing, the pixels they draw and
 * the frames they make against stored pictures. A transition is made by name, cloned, started with
 * two surfaces and a direction, advanced by seconds and drawn into a destination at a position.
 * Starting takes the pixels out of the caller's surfaces, so each run paints new ones. Progress
 * goes from 0 to 1 when opening and from 1 to 0 when closing; reaching the end frees both
 * pictures, so anything to be drawn must be drawn before that.
 */
#include "pixel_fixture.h"
#include "support/png_565.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/screen_transition.h>
#include <toolkit/graphics/transition_kinds.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace gfx_test;

// The first picture's colour and the colour a destination is filled with beforehand. They have to
// differ from each other and from the second picture's 0x2222, since the tests tell by colour
// alone who drew a pixel.
constexpr Pixel backdrop = 0x1111;
constexpr Pixel untouched = 0x0E0E;

// An owning surface whose pixel at (x, y) is colour(x, y).
std::unique_ptr<RenderSurface> painted(int width, int height, std::function<Pixel(int, int)> const& colour)
{
    // Pixels are written straight into the rows, past any clip or fill code. With a height of 0
    // the loop never runs, so the target is not touched and empty pictures can be made this way
    // too.
    auto surface = std::make_unique<RenderSurface>(Size { width, height });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel_row(*surface->target(), y)[x] = colour(x, y);
    }
    return surface;
}

std::unique_ptr<RenderSurface> solid(int width, int height, Pixel colour)
{
    return painted(width, height, [colour](int, int) { return colour; });
}

// The second picture's pixels tell where they came from; the first is one colour.
std::unique_ptr<RenderSurface> numbered(int width, int height)
{
    // Positions stay distinct up to 100 columns: (3, 2) gives 0x4000 + 203. First pictures
    // numbered from 0x1000 stay well below this range at the sizes used here.
    return painted(width, height, [](int x, int y) { return Pixel(0x4000 + y * 100 + x); });
}

// Starts a clone of the named kind, as the prototype itself is never run. Both surfaces are empty
// on return, so a caller cannot reuse them for a second transition.
std::unique_ptr<ScreenTransition> started(char16_t const* name, RenderSurface& first, int direction, RenderSurface& second)
{
    auto prototype = create_transition(name);
    EXPECT_TRUE(prototype) << std::string(name, name + std::char_traits<char16_t>::length(name));
    auto transition = prototype->clone();
    transition->start(&first, direction, &second);
    return transition;
}

// Advances until the progress is p (from 0, opening, with the transition's speed).
void run_to(ScreenTransition& transition, double p) { transition.advance(p / (transition.speed() * 5.0)); }

// A running transition at progress p: opened up to it, or at 1 a closing one just started (an
// opening one ends there and frees its pictures).
std::unique_ptr<ScreenTransition> at_progress(char16_t const* name, RenderSurface& first, RenderSurface& second, double p)
{
    // A closing run starts at exactly 1 with its pictures still held, so no advance is needed.
    if (p >= 1.0)
        return started(name, first, -1, second);
    // One advance is enough, since progress grows by seconds × speed × 5: for "flip" at speed 0.5,
    // reaching 0.25 takes 0.25 / 2.5 = 0.1 s. At 0 the transition stays as start left it.
    auto transition = started(name, first, 1, second);
    if (p > 0)
        run_to(*transition, p);
    return transition;
}

// Drawing tests run once per row padding; the timing and naming tests do not look at pixels and
// run once.
class Transitions : public PitchTest { };
INSTANTIATE_TEST_SUITE_P(Pitches, Transitions, ::testing::ValuesIn(paddings), padding_name);

TEST(TransitionTiming, FramesToTheEndInBothDirections)
{
    // Steps of 0.1 and 0.2 do not add up to exactly 1 or 0 in doubles; the frame counts hold.
    struct Case {
        char16_t const* name;
        double dt;
        // Follows from a step of dt × speed × 5. "scale" at 0.04 s moves by 0.2 and needs 5
        // frames; "pop" has half the speed, moves by 0.1 and needs 10.
        int frames;
    } const cases[] = {
        { u"scale", 0.04, 5 },
        { u"scale", 0.02, 10 },
        { u"left", 0.04, 5 },
        { u"pop", 0.04, 10 },
        { u"flip", 0.04, 10 },
        { u"pop", 0.08, 5 },
    };
    for (auto const& c : cases) {
        for (int direction : { 1, -1 }) {
            SCOPED_TRACE(std::to_string(c.frames) + " frames, direction " + std::to_string(direction));
            auto first = solid(4, 4, 1);
            auto second = solid(4, 4, 2);
            auto transition = started(c.name, *first, direction, *second);
            EXPECT_EQ(transition->progress(), direction > 0 ? 0.0 : 1.0);
            // Until the last frame the run must still be on and hold its pictures. Ending a frame
            // early would leave nothing to draw.
            for (int frame = 1; frame < c.frames; ++frame) {
                transition->advance(c.dt);
                ASSERT_EQ(transition->direction(), direction) << "ended early, at frame " << frame;
                EXPECT_FALSE(transition->second().has_no_pixels());
            }
            // The last frame has to land on exactly 1 or 0 despite the rounding of the steps,
            // hence the exact comparison below. The same call stops the run and frees both
            // pictures.
            transition->advance(c.dt);
            EXPECT_EQ(transition->direction(), 0);
            EXPECT_EQ(transition->progress(), direction > 0 ? 1.0 : 0.0);
            EXPECT_TRUE(transition->first().has_no_pixels());
            EXPECT_TRUE(transition->second().has_no_pixels());
        }
    }
}

TEST(TransitionTiming, SpeedReversalAndHandOver)
{
    // Read before the surfaces exist, so the later sums count just the two pictures, 4 × 4 and 6 ×
    // 2.
    std::int64_t const area = total_surface_area();
    auto first = solid(4, 4, 1);
    auto second = solid(6, 2, 2);
    auto transition = started(u"flip", *first, 1, *second);
    // The pictures changed hands without a copy: the caller's surfaces are empty now.
    EXPECT_TRUE(first->has_no_pixels());
    EXPECT_TRUE(second->has_no_pixels());
    EXPECT_EQ(transition->second().size(), Size(6, 2));
    EXPECT_EQ(total_surface_area(), area + 16 + 12);

    transition->advance(0.1);
    EXPECT_DOUBLE_EQ(transition->progress(), 0.25) << "speed 0.5 over 0.1 s";
    // Turning round in mid-run keeps the progress. At 2.5 per second, 0.06 s takes off 0.15, so
    // 0.25 becomes 0.1.
    transition->set_direction(-transition->direction());
    transition->advance(0.06);
    EXPECT_EQ(transition->direction(), -1);
    EXPECT_DOUBLE_EQ(transition->progress(), 0.1) << "back from where it was";
    // Another 0.15 would go below 0, so the run ends and progress is held at 0.
    transition->advance(0.06);
    EXPECT_EQ(transition->direction(), 0);
    EXPECT_EQ(transition->progress(), 0.0);
    // The pictures are freed by the end of the run, while the transition and the caller's emptied
    // surfaces still exist.
    EXPECT_EQ(total_surface_area(), area);

    // A start with no surfaces runs over empty pictures.
    transition->start(nullptr, -1, nullptr);
    // The transition had already ended, so this also shows that it can be started again.
    EXPECT_EQ(transition->direction(), -1);
    EXPECT_EQ(transition->progress(), 1.0);
}

TEST(TransitionKinds, NamesAndClones)
{
    // Names must match exactly: a capital letter, a trailing space or an empty name gives no
    // transition. The speed of a name that does not exist is never compared.
    struct Case {
        char16_t const* name;
        bool exists;
        double speed;
    } const cases[] = {
        { u"scale", true, 1.0 }, { u"pop", true, 0.5 }, { u"right", true, 1.0 }, { u"bottom", true, 1.0 },
        { u"left", true, 1.0 }, { u"top", true, 1.0 }, { u"flip", true, 0.5 }, { u"Scale", false, 0.0 },
        { u"", false, 0.0 }, { u"slide", false, 0.0 }, { u"flip ", false, 0.0 },
    };
    for (auto const& c : cases) {
        auto transition = create_transition(c.name);
        ASSERT_EQ(bool(transition), c.exists);
        if (!transition)
            continue;
        auto first = solid(2, 2, 1);
        auto second = solid(2, 2, 2);
        // The original is put in mid-run first, so that a clone which copied its progress,
        // direction or pictures would be noticed. Only the kind and the speed may carry over.
        transition->start(first.get(), 1, second.get());
        transition->advance(0.01);
        auto copy = transition->clone();
        EXPECT_EQ(copy->direction(), 0);
        EXPECT_EQ(copy->progress(), 0.0);
        EXPECT_EQ(copy->speed(), c.speed);
        EXPECT_TRUE(copy->second().has_no_pixels());
    }
    auto slide = create_transition(u"top")->clone();
    // The cast to a reference throws if the clone is no longer a slide, and the side must survive
    // cloning as well.
    EXPECT_EQ(dynamic_cast<SlideTransition&>(*slide).side(), SlideTransition::Top);
}

TEST_P(Transitions, ScaleAndPopGrowFromTheCentre)
{
    // Origin and size describe where the second picture lands within the 8 × 8 box. Centring gives
    // (8 - 2) / 2 = 3 for the small square and (8 - 10) / 2 = -1 for the one that is too large.
    struct Case {
        char16_t const* name;
        double p;
        Point origin;
        Size size;
    } const cases[] = {
        // A quarter of the size at p = 0.5, centred.
        { u"scale", 0.5, { 3, 3 }, { 2, 2 } },
        { u"scale", 1.0, { 0, 0 }, { 8, 8 } },
        { u"pop", 1.0, { 0, 0 }, { 8, 8 } },
        // Larger than the box near p = 2/3: the destination's clip cuts it.
        { u"pop", 2.0 / 3.0, { -1, -1 }, { 10, 10 } },
    };
    for (auto const& c : cases) {
        auto first = solid(8, 8, backdrop);
        auto second = solid(8, 8, 0x2222);
        auto transition = at_progress(c.name, *first, *second, c.p);
        // Not filled beforehand, because the first picture must cover every pixel the second
        // leaves free.
        RenderSurface destination({ 8, 8 });
        transition->draw(destination, { 0, 0 });
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= c.origin.x && x < c.origin.x + c.size.x && y >= c.origin.y && y < c.origin.y + c.size.y;
                ASSERT_EQ(pixel_at(*destination.target(), x, y), inside ? 0x2222 : backdrop) << x << "," << y;
            }
        }
        rows_of(*destination.target());
    }
}

TEST_P(Transitions, SlidesFromEachSide)
{
    // Half-way, with an 8 × 6 box at (1, 1) of a 10 × 8 destination: the second picture is half
    // in from its side, the first half out on the other.
    struct Case {
        char16_t const* name;
        Point second;
        Point first;
    } const cases[] = {
        { u"right", { 4, 0 }, { -4, 0 } },
        { u"bottom", { 0, 3 }, { 0, -3 } },
        { u"left", { -4, 0 }, { 4, 0 } },
        { u"top", { 0, -3 }, { 0, 3 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        auto first = painted(8, 6, [](int x, int y) { return Pixel(0x1000 + y * 100 + x); });
        auto second = numbered(8, 6);
        auto transition = started(c.name, *first, 1, *second);
        run_to(*transition, 0.5);
        RenderSurface destination({ 10, 8 });
        // The box leaves a border of one pixel, which must keep this colour. At half-way both
        // pictures reach past the box, so without a clip of its own the slide would draw over the
        // border.
        destination.fill({ 0, 0 }, { 10, 8 }, SolidFillOp(untouched));
        transition->draw(destination, { 1, 1 });
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                Pixel expected = untouched;
                // Positions within the box, as the draw is at (1, 1).
                int bx = x - 1, by = y - 1;
                if (bx >= 0 && bx < 8 && by >= 0 && by < 6) {
                    // Taking off a picture's offset gives the position inside it. For "right", box
                    // pixel (5, 2) is (1, 2) of the second picture; box pixel (1, 2) would be at
                    // column -3 there, so it shows (5, 2) of the first.
                    int sx = bx - c.second.x, sy = by - c.second.y;
                    int fx = bx - c.first.x, fy = by - c.first.y;
                    if (sx >= 0 && sx < 8 && sy >= 0 && sy < 6)
                        expected = Pixel(0x4000 + sy * 100 + sx);
                    else
                        expected = Pixel(0x1000 + fy * 100 + fx);
                }
                ASSERT_EQ(pixel_at(*destination.target(), x, y), expected) << x << "," << y;
            }
        }
        EXPECT_EQ(destination.clip_end(), Point(10, 8)) << "the slide's clip is popped";
        rows_of(*destination.target());
    }
}

TEST_P(Transitions, TheSecondPictureLeavesOutItsKeyColour)
{
    // A cached element with transparent areas: its key-coloured pixels show what lies behind,
    // in every kind, the flip included.
    for (char16_t const* name : { u"scale", u"pop", u"right", u"flip" }) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        auto first = solid(8, 8, backdrop);
        // The left half is key colour, so a copy that does not leave it out shows up at once.
        auto second = painted(8, 8, [](int x, int) { return x < 4 ? key_colour : Pixel(0x2222); });
        // At 1 the second picture is shown at full size in these kinds, so its whole key-coloured
        // half comes into play.
        auto transition = at_progress(name, *first, *second, 1.0);
        RenderSurface destination({ 8, 8 });
        destination.fill({ 0, 0 }, { 8, 8 }, SolidFillOp(untouched));
        transition->draw(destination, { 0, 0 });
        // Only the absence of the key colour is checked, not which colour stands in its place.
        for (auto const& row : rows_of(*destination.target())) {
            for (Pixel pixel : row)
                ASSERT_NE(pixel, key_colour);
        }
    }
}

TEST_P(Transitions, FlipShowsEachPictureUprightAtItsEnds)
{
    // Numbered pixels catch a mirrored or upside-down picture, which one plain colour would not.
    // Drawn upside down, the pixel at (0, 0) would be base + 700 instead of base.
    auto check_upright = [](double p, Pixel base) {
        auto first = painted(12, 8, [](int x, int y) { return Pixel(0x1000 + y * 100 + x); });
        auto second = numbered(12, 8);
        auto transition = at_progress(u"flip", *first, *second, p);
        RenderSurface destination({ 12, 8 });
        transition->draw(destination, { 0, 0 });
        // Counted and reported once, so a wrong frame gives one message rather than up to 96.
        int wrong = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x)
                wrong += pixel_at(*destination.target(), x, y) != Pixel(base + y * 100 + x);
        }
        EXPECT_EQ(wrong, 0) << "at " << p;
        // Read after the draw, since it tells which picture that draw showed.
        return static_cast<FlipTransition&>(*transition).showed_second();
    };
    EXPECT_FALSE(check_upright(0.0, 0x1000));
    EXPECT_TRUE(check_upright(1.0, 0x4000));
}

TEST_P(Transitions, FlipAtAQuarterIsATrapezoid)
{
    // The lower edge has turned away (narrower than the box), the upper edge has come closer
    // (wider than the box, so cut at both sides); nothing outside the turning picture changes.
    auto first = solid(40, 40, backdrop);
    auto second = solid(40, 40, 0x2222);
    auto transition = started(u"flip", *first, 1, *second);
    run_to(*transition, 0.25);
    RenderSurface destination({ 40, 40 });
    destination.fill({ 0, 0 }, { 40, 40 }, SolidFillOp(untouched));
    transition->draw(destination, { 0, 0 });
    auto rows = rows_of(*destination.target());
    // Counts the first picture's pixels in a row. It also fails on any third colour, so the second
    // picture must not show at all yet.
    auto drawn = [&](int y) {
        int count = 0;
        for (Pixel pixel : rows[std::size_t(y)]) {
            EXPECT_TRUE(pixel == backdrop || pixel == untouched);
            count += pixel == backdrop;
        }
        return count;
    };
    // Finds the first and last rows that were drawn. Both loops are bounded, so a frame with
    // nothing in it stops at the ASSERT_LT instead of reading past the rows.
    int top = 0;
    while (top < 40 && drawn(top) == 0)
        ++top;
    int bottom = 39;
    while (bottom > top && drawn(bottom) == 0)
        --bottom;
    ASSERT_LT(top, bottom);
    EXPECT_LT(bottom, 39) << "the lower edge has turned away from the box's bottom";
    EXPECT_EQ(drawn(top), 40) << "the upper edge reaches past both sides";
    EXPECT_LT(drawn(bottom), 40);
    EXPECT_GT(drawn(bottom), 0);
    // Each drawn row is one run, centred within a pixel.
    int const width = drawn(bottom);
    // First drawn column of the last drawn row. With a width of 30 it should be 5, give or take
    // one.
    int const left = int(std::find(rows[std::size_t(bottom)].begin(), rows[std::size_t(bottom)].end(), backdrop) - rows[std::size_t(bottom)].begin());
    EXPECT_NEAR(left, (40 - width) / 2, 1);
    EXPECT_FALSE(static_cast<FlipTransition&>(*transition).showed_second());
}

TEST_P(Transitions, FlipStaysInsideItsDestination)
{
    // Each case places the box, the destination or the clip so that part or all of the turning
    // picture falls outside what may be drawn.
    struct Case {
        char const* what;
        Size second;
        Size destination;
        // In the far-off case, adding the box's 40 columns to INT32_MAX - 5 passes the 32-bit
        // range, so the flip has to cope with positions that cannot simply be summed as int.
        Point position;
        Point clip_origin;
        Point clip_end;
    } const cases[] = {
        { "a destination smaller than the box", { 40, 40 }, { 10, 10 }, { 0, 0 }, { 0, 0 }, { 10, 10 } },
        { "a box off the destination's top left", { 40, 40 }, { 20, 20 }, { -15, -15 }, { 0, 0 }, { 20, 20 } },
        { "a box past its bottom right", { 40, 40 }, { 20, 20 }, { 12, 12 }, { 0, 0 }, { 20, 20 } },
        { "a clip inside the destination", { 40, 40 }, { 40, 40 }, { 0, 0 }, { 10, 12 }, { 25, 30 } },
        { "a box far off", { 40, 40 }, { 20, 20 }, { INT32_MAX - 5, INT32_MIN + 5 }, { 0, 0 }, { 20, 20 } },
    };
    for (auto const& c : cases) {
        // Covers both ends, the middle, and a turned picture on either side of the middle.
        for (double p : { 0.0, 0.25, 0.5, 0.75, 1.0 }) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(p));
            auto first = solid(c.second.x, c.second.y, backdrop);
            auto second = solid(c.second.x, c.second.y, 0x2222);
            auto transition = at_progress(u"flip", *first, *second, p);
            auto buffer = make_buffer(c.destination.x, c.destination.y, untouched);
            // A view is used because it takes a clip directly, and the buffer can be read without
            // going through the surface.
            RenderSurface destination(*buffer, c.clip_origin, c.clip_end);
            transition->draw(destination, c.position);
            auto rows = rows_of(*buffer);
            for (int y = 0; y < c.destination.y; ++y) {
                for (int x = 0; x < c.destination.x; ++x) {
                    // Half-open like the clip itself: column 25 and row 30 are already outside in
                    // the fourth case.
                    bool inside = x >= c.clip_origin.x && x < c.clip_end.x && y >= c.clip_origin.y && y < c.clip_end.y;
                    if (!inside) {
                        ASSERT_EQ(rows[std::size_t(y)][std::size_t(x)], untouched) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_P(Transitions, FlipOfPicturesTooSmallDrawsNothing)
{
    // Under 2 pixels tall the picture has no 3-D unit to turn in.
    Size const sizes[] = { { 10, 1 }, { 10, 0 }, { 1, 1 } };
    // The second picture's size decides. The first is a full 12 × 12, yet nothing may be drawn
    // even at 0 and 0.25, where the first would be showing.
    for (Size size : sizes) {
        for (double p : { 0.0, 0.25, 0.75, 1.0 }) {
            auto first = solid(12, 12, backdrop);
            auto second = solid(size.x, size.y, 0x2222);
            auto transition = at_progress(u"flip", *first, *second, p);
            RenderSurface destination({ 12, 12 });
            destination.fill({ 0, 0 }, { 12, 12 }, SolidFillOp(untouched));
            transition->draw(destination, { 0, 0 });
            for (auto const& row : rows_of(*destination.target())) {
                for (Pixel pixel : row)
                    ASSERT_EQ(pixel, untouched) << size.x << "x" << size.y << " at " << p;
            }
        }
    }
}

} // namespace

namespace {

// Frames of every kind from two pictures of our own, against the committed pictures.
TEST(TransitionPictures, FramesOfEveryKind)
{
    auto screen = [](int x, int y) {
        // A chat-list-like backdrop: a title bar and rows with a darker avatar square.
        if (y < 16)
            return Pixel(0x2A5F);
        // Below the title bar the pattern repeats every 24 rows, starting with a line of 2. The
        // title bar has to be tested first, which keeps y - 16 from being negative here.
        if ((y - 16) % 24 < 2)
            return Pixel(0xC618);
        if (x >= 6 && x < 22 && (y - 16) % 24 >= 5 && (y - 16) % 24 < 21)
            return Pixel(0x6B4D);
        return Pixel(0xFFFF);
    };
    auto card = [](int x, int y) {
        // A gradient card with a transparent rounded corner at its top left.
        if (x + y < 10)
            return key_colour;
        // Packs a 5-6-5 pixel: red runs from 0 to 31 over the 96 columns, green from 0 to 63 down
        // the 128 rows, and blue stays at 0x10. The last pixel, (95, 127), is 0xFFF0.
        return Pixel(((x * 31 / 95) << 11) | ((y * 63 / 127) << 5) | 0x10);
    };
    struct Frame {
        char16_t const* name;
        double p;
        char const* file;
    } const frames[] = {
        { u"scale", 0.5, "transition_scale_050.png" },
        { u"pop", 2.0 / 3.0, "transition_pop_067.png" },
        { u"right", 0.5, "transition_right_050.png" },
        { u"top", 0.25, "transition_top_025.png" },
        { u"flip", 0.25, "transition_flip_025.png" },
        { u"flip", 0.75, "transition_flip_075.png" },
    };
    std::string const folder = std::string(PARVELA_TEST_SOURCE_DIR) + "/toolkit/graphics/pictures/";
    for (auto const& frame : frames) {
        auto first = painted(96, 128, screen);
        auto second = painted(96, 128, card);
        auto transition = at_progress(frame.name, *first, *second, frame.p);
        // Leaves 8 pixels round the 96 × 128 box, so a frame that grows past its box, as "pop"
        // does near 2/3, is seen doing so in the stored picture.
        RenderSurface destination({ 112, 144 });
        destination.fill({ 0, 0 }, { 112, 144 }, SolidFillOp(0x0000));
        transition->draw(destination, { 8, 8 });
        // The function answers with text, so whatever it has to say about a difference appears in
        // the failed check.
        EXPECT_EQ(test::compare_with_picture(*destination.target(), folder + frame.file), "");
    }
}

} // namespace
