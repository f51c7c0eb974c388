#include "app_test_support.h"
#include "foundation/platform_test_log.h"

#include <gtest/gtest.h>

namespace {

using namespace app_test;

class ApplicationPaintTest : public AppTest { };

TEST_F(ApplicationPaintTest, WhileTheLogIsOnFramesShowTheirTimesInADarkenedCorner)
{
    Application& application = start();
    ColourScreen screen(blue);
    application.show_screen(screen, false, false);
    auto target = frame_surface();
    application.paint(*target);
    EXPECT_TRUE(application.frame_times().empty()) << "the log is off";
    EXPECT_EQ(pixel_at(*target, 1, 1), blue);

    test::start_log();
    for (int i = 0; i < 25; ++i) {
        application.set_dirty();
        application.paint(*target);
    }
    EXPECT_EQ(application.frame_times().size(), 20u) << "the last 20 paints";
    EXPECT_EQ(pixel_at(*target, 1, 1), faded(blue, dim_darkest));
    EXPECT_EQ(pixel_at(*target, 155, 1), blue);

    // The first frame with nothing dirty shows the timing once more and starts it afresh.
    ASSERT_FALSE(application.needs_repaint(false));
    application.paint(*target);
    EXPECT_FALSE(application.last_paint_was_repaint());
    EXPECT_TRUE(application.frame_times().empty());
}

TEST_F(ApplicationPaintTest, AnEmptyStackPaintsTheBackdrop)
{
    Application& application = start();
    auto target = frame_surface();
    target->fill({ 0, 0 }, target->size(), SolidFillOp(white));
    application.paint(*target);
    EXPECT_EQ(pixel_at(*target, 3, 3), rgb_pixel(0, 0, 0));
}

} // namespace
