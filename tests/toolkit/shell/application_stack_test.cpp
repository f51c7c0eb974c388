#include "app_test_support.h"
#include "foundation/platform_test_log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace app_test;

class ApplicationStackTest : public AppTest { };

TEST_F(ApplicationStackTest, PopupsDimTheStoredPictureAFrameAtATimeAndTheScreenBrightensBack)
{
    Application& application = start();
    ColourScreen screen(red);
    BoxPopup popup(white);
    application.show_screen(screen, false, true);
    application.show_screen(popup, true, true);
    EXPECT_FALSE(screen.visible());
    ASSERT_FALSE(application.background().has_no_pixels());
    EXPECT_EQ(pixel_at(application.background(), 1, 1), red) << "the screen under the popup is stored once";

    auto target = frame_surface();
    Point const inside = popup.box_origin() + Point(1, 1);
    for (int level = dim_none; level >= dim_darkest; level -= dim_step) {
        ASSERT_TRUE(application.needs_repaint(true));
        application.paint(*target);
        EXPECT_EQ(pixel_at(*target, 1, 1), faded(red, level)) << "level " << level;
        EXPECT_EQ(pixel_at(*target, inside.x, inside.y), white);
    }
    EXPECT_EQ(application.dim_level(), dim_darkest);
    application.paint(*target);
    EXPECT_EQ(pixel_at(*target, 1, 1), faded(red, dim_darkest));
    EXPECT_FALSE(application.dirty()) << "at the darkest level nothing changes any more";

    ASSERT_TRUE(application.close_screen(popup, true));
    EXPECT_TRUE(screen.visible());
    EXPECT_TRUE(application.background().has_no_pixels());
    for (int level = dim_darkest; level <= dim_none; level += dim_step) {
        application.paint(*target);
        EXPECT_EQ(pixel_at(*target, 1, 1), faded(red, level)) << "level " << level;
    }
    EXPECT_EQ(pixel_at(*target, inside.x, inside.y), red);
    EXPECT_FALSE(application.dirty());
    // One more frame follows the last dirty one, then none.
    EXPECT_TRUE(application.needs_repaint(true));
    application.paint(*target);
    EXPECT_FALSE(application.needs_repaint(true));
}

// The screen under a popup was hidden when the popup came: the picture is still drawn from it.
TEST_F(ApplicationStackTest, ClosingAFullScreenOverAPopupRedrawsThePictureFromTheScreenBelow)
{
    for (bool const animate_close : { false, true }) {
        SCOPED_TRACE(animate_close ? "animated" : "not animated");
        Application& application = start();
        ColourScreen below(red);
        BoxPopup popup(white);
        ColourScreen above(green);
        if (animate_close)
            animate(above, u"right");
        application.show_screen(below, false, true);
        application.show_screen(popup, true, true);
        application.show_screen(above, false, animate_close);
        finish_transition();
        EXPECT_EQ(application.top_full_screen_index(), 2);

        ASSERT_TRUE(application.close_screen(above, animate_close));
        EXPECT_EQ(application.top_full_screen_index(), 0);
        ASSERT_FALSE(application.background().has_no_pixels());
        EXPECT_EQ(pixel_at(application.background(), 1, 1), red);
        EXPECT_EQ(application.transition() != nullptr, animate_close);
        finish_transition();

        auto target = frame_surface();
        application.paint(*target);
        EXPECT_EQ(pixel_at(*target, 1, 1), faded(red, application.dim_level() + dim_step));
        Point const inside = popup.box_origin() + Point(1, 1);
        EXPECT_EQ(pixel_at(*target, inside.x, inside.y), white);
    }
}

TEST_F(ApplicationStackTest, ShowingOnAnEmptyStackEndsATransitionLeftRunning)
{
    Application& application = start();
    ColourScreen first(red);
    ColourScreen second(green);
    ColourScreen third(blue);
    animate(second, u"scale");
    application.show_screen(first, false, true);
    application.show_screen(second, false, true);
    ScreenTransition const* running = application.transition();
    ASSERT_NE(running, nullptr);

    ASSERT_TRUE(application.close_screen(first, true));
    EXPECT_EQ(application.transition(), running) << "closing below the top leaves the transition";
    EXPECT_FALSE(first.visible());
    ASSERT_TRUE(application.close_screen(second, true));
    EXPECT_TRUE(application.screens().empty());
    EXPECT_EQ(application.transition(), running) << "the last screen's transition goes on";

    application.show_screen(third, false, true);
    EXPECT_EQ(application.transition(), nullptr);
    auto target = frame_surface();
    application.paint(*target);
    EXPECT_EQ(pixel_at(*target, 5, 5), blue);
    EXPECT_FALSE(application.close_screen(first, true)) << "not on the stack";
}

TEST_F(ApplicationStackTest, APopupOverAPopupKeepsThePictureOfTheFullScreen)
{
    Application& application = start();
    ColourScreen screen(red);
    BoxPopup lower(white);
    BoxPopup upper(blue);
    application.show_screen(screen, false, true);
    application.show_screen(lower, true, true);
    application.show_screen(upper, true, true);
    EXPECT_FALSE(lower.visible());
    EXPECT_EQ(pixel_at(application.background(), 1, 1), red);
    EXPECT_EQ(application.top_full_screen_index(), 0);

    ASSERT_TRUE(application.close_screen(upper, true));
    EXPECT_TRUE(lower.visible());
    EXPECT_FALSE(upper.visible());
    EXPECT_EQ(pixel_at(application.background(), 1, 1), red);
    auto target = frame_surface();
    application.paint(*target);
    Point const inside = lower.box_origin() + Point(1, 1);
    EXPECT_EQ(pixel_at(*target, inside.x, inside.y), white);
}

TEST_F(ApplicationStackTest, AnAnimatedFullScreenStartsFromThePictureOnScreen)
{
    Application& application = start();
    ColourScreen screen(red);
    BoxPopup popup(white);
    ColourScreen next(green);
    animate(next, u"right");
    application.show_screen(screen, false, true);
    application.show_screen(popup, true, true);
    auto target = frame_surface();
    application.paint(*target);
    application.paint(*target);
    int const dimmed = application.dim_level();
    application.show_screen(next, false, true);
    ASSERT_NE(application.transition(), nullptr);
    EXPECT_EQ(application.dim_level(), dim_none);
    // The old picture is what was on screen: the dimmed screen with the popup over it.
    RenderSurface const& old = application.transition()->first();
    ASSERT_FALSE(old.has_no_pixels());
    EXPECT_EQ(pixel_at(old, 1, 1), faded(red, dimmed));
    Point const inside = popup.box_origin() + Point(1, 1);
    EXPECT_EQ(pixel_at(old, inside.x, inside.y), white);

    // During the transition the top screen gets no time.
    application.tick(0.01);
    EXPECT_TRUE(next.ticks.empty());
    finish_transition();
    next.ticks.clear();
    application.tick(0.02);
    ASSERT_EQ(next.ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(next.ticks[0], 0.02);
    EXPECT_TRUE(screen.ticks.empty()) << "screens under the top never tick";
}

TEST_F(ApplicationStackTest, AScreenAlreadyOnTheStackIsNotShownAgain)
{
    Application& application = start();
    ColourScreen bottom(red);
    ColourScreen top(green);
    application.show_screen(bottom, false, false);
    application.show_screen(top, false, false);
    auto target = frame_surface();
    test::start_log();
    for (Element* again : { static_cast<Element*>(&bottom), static_cast<Element*>(&top) }) {
        application.paint(*target);
        ASSERT_FALSE(application.dirty());
        EXPECT_EQ(application.show_screen(*again, true, false), 0);
        EXPECT_FALSE(application.dirty()) << "nothing changes";
    }
    ASSERT_EQ(application.screens().size(), 2u);
    EXPECT_EQ(application.screens()[1].screen, &top);
    EXPECT_FALSE(application.screens()[1].popup);
    EXPECT_TRUE(top.visible());
    auto const lines = test::log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), u"Application::show_screen screen is already on the stack"), 2);
    // Closing the top leaves the screen below on top, and the stack empties after it.
    EXPECT_TRUE(application.close_screen(top, false));
    EXPECT_EQ(application.screens().size(), 1u);
    EXPECT_TRUE(bottom.visible());
    EXPECT_TRUE(application.close_screen(bottom, false));
    EXPECT_TRUE(application.screens().empty());
}

TEST_F(ApplicationStackTest, InputReachesTheTopScreenOnly)
{
    Application& application = start();
    PenEvent press;
    press.down = true;
    EXPECT_EQ(application.on_pen_button(press), 1) << "no screen: handled";
    EXPECT_EQ(application.on_char(u"a"), 1);
    ColourScreen screen(red);
    ColourScreen top(green);
    application.show_screen(screen, false, false);
    application.show_screen(top, false, false);
    application.on_pen_button(press);
    application.on_pen_move(press);
    application.on_char(u"x");
    EXPECT_EQ(top.pen.size(), 1u);
    EXPECT_EQ(top.moves.size(), 1u);
    EXPECT_EQ(top.chars, u"x");
    EXPECT_TRUE(screen.pen.empty());
}

} // namespace
