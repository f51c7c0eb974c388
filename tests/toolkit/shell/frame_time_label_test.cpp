#include <toolkit/shell/frame_time_label.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct LabelCase {
    char const* name;
    std::deque<std::uint32_t> times;
    bool idle;
    std::int64_t pixels;
    std::u16string text;
    Colour colour;
};

class FrameTimeLabelTest : public ::testing::TestWithParam<LabelCase> { };

// Times chosen so each average lies where its colour band changes, or just off a whole number.
INSTANTIATE_TEST_SUITE_P(Averages, FrameTimeLabelTest,
    ::testing::Values(
        // 50 ms over 3 gaps: 16.66 ms, green, without brackets while busy.
        LabelCase { "SixteenPointSix", { 1000, 1017, 1033, 1050 }, false, 120000, u"16.6 ms 120 Kp", { 64, 255, 64, 255 } },
        LabelCase { "SixteenPointSixIdle", { 1000, 1017, 1033, 1050 }, true, 120999, u"[16.6 ms] 120 Kp", { 64, 255, 64, 255 } },
        // 30 ms: half way from green to yellow.
        LabelCase { "ThirtyGreenToYellow", { 0, 30 }, false, 0, u"30.0 ms 0 Kp", { 159, 255, 64, 255 } },
        // 50 ms: half way from yellow to red.
        LabelCase { "FiftyYellowToRed", { 0, 50, 100 }, false, 999, u"50.0 ms 0 Kp", { 255, 159, 64, 255 } },
        // 60 ms and above: red; 62.5 ms shows its tenths.
        LabelCase { "OverSixtyRed", { 0, 125, 250 }, false, 5000, u"125.0 ms 5 Kp", { 255, 64, 64, 255 } },
        LabelCase { "TenthsOverSixty", { 10, 35, 135 }, false, 5000, u"62.5 ms 5 Kp", { 255, 64, 64, 255 } },
        // The tick count wraps between the first and the last paint.
        LabelCase { "AcrossTheWrap", { 0xFFFFFFF0u, 0x0000000Au }, false, 0, u"26.0 ms 0 Kp", { 121, 255, 64, 255 } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_P(FrameTimeLabelTest, ShowsTheAverageToATenthInItsColour)
{
    LabelCase const& c = GetParam();
    FrameTimeLabel const label = frame_time_label(c.times, c.idle, c.pixels);
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.colour.r, c.colour.r);
    EXPECT_EQ(label.colour.g, c.colour.g);
    EXPECT_EQ(label.colour.b, c.colour.b);
    EXPECT_EQ(label.colour.a, 255);
}

} // namespace
