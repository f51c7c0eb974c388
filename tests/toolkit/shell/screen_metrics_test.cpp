#include "support/test_device.h"

#include <toolkit/shell/screen_metrics.h>

#include <device/control.h>

#include <gtest/gtest.h>

namespace {

using ScreenMetricsTest = test::DeviceTest;

TEST_F(ScreenMetricsTest, TheDeviceGivesTheScreen)
{
    device::set_config("screen_width", "480");
    device::set_config("screen_height", "800");
    device::set_config("dpi", "192");
    device::set_config("orientation", "1");
    ScreenMetrics m = get_screen_metrics();
    EXPECT_EQ(m.screen_width, 480);
    EXPECT_EQ(m.screen_height, 800);
    EXPECT_EQ(m.client_left, 0);
    EXPECT_EQ(m.client_top, 0);
    EXPECT_EQ(m.client_width, 480);
    EXPECT_EQ(m.client_height, 800);
    EXPECT_EQ(m.orientation, 1);
    EXPECT_EQ(m.dpi, 192);
    EXPECT_EQ(m.dpi_class, 1);
    EXPECT_EQ(ScreenMetrics {}.orientation, 4) << "unmeasured";
}

TEST_F(ScreenMetricsTest, DpiClassesStartAt192And384)
{
    for (auto [dpi, expected] : { std::pair { 0, 0 }, { 96, 0 }, { 131, 0 }, { 191, 0 }, { 192, 1 }, { 383, 1 },
             { 384, 2 }, { 1000, 2 }, { -5, 0 } })
        EXPECT_EQ(dpi_class_of(dpi), expected) << dpi;
    device::set_config("dpi", "384");
    EXPECT_EQ(get_screen_metrics().dpi_class, 2);
}

TEST_F(ScreenMetricsTest, SameMetricsIgnoreTheClientArea)
{
    ScreenMetrics a = get_screen_metrics();
    ScreenMetrics b = a;
    b.client_top = 26;
    b.client_height -= 26;
    EXPECT_TRUE(same_screen_metrics(a, b));
    b.orientation = (a.orientation + 1) % 4;
    EXPECT_FALSE(same_screen_metrics(a, b));
    b = a;
    b.dpi += 1;
    EXPECT_FALSE(same_screen_metrics(a, b));
    b = a;
    b.screen_width += 1;
    EXPECT_FALSE(same_screen_metrics(a, b));
}

} // namespace
