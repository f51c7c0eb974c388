// The velocity tracker: taps against drags at both dpi classes, the release velocity over the last
// 250 ms, and the stepping function of the list's animations.
#include <toolkit/controls/kinetic_motion.h>
#include <toolkit/controls/velocity_tracker.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

// The defaults describe a pen that is down and not cancelled; a release passes down = false. Times
// are in milliseconds.
PenEvent pen(int x, int y, int time, bool down = true, bool cancelled = false)
{
    PenEvent event;
    event.x = x;
    event.y = y;
    event.time = time;
    event.down = down;
    event.cancelled = cancelled;
    return event;
}

TEST(VelocityTracker, ADragStartsAtTheThresholdOnEitherAxis)
{
    for (int shift : { 0, 1 }) {
        int const threshold = 10 << shift;
        for (bool vertical : { false, true }) {
            VelocityTracker tracker(shift);
            // -1.0 stands for no hold being timed; a press starts the count at 0.
            EXPECT_EQ(tracker.hold_time(), -1.0);
            tracker.press(pen(100, 100, 0));
            EXPECT_EQ(tracker.hold_time(), 0.0);
            tracker.add_hold_time(0.02);
            EXPECT_EQ(tracker.hold_time(), 0.02);
            // One pixel short on both axes at once. At shift 0 that is 9 and 9, about 12.7 along
            // the diagonal, and still no drag: each axis is compared by itself, not the distance.
            int const near = threshold - 1;
            tracker.add_sample(vertical ? pen(100 - near, 100 + near, 10) : pen(100 + near, 100 - near, 10));
            EXPECT_EQ(tracker.samples().size(), 1u) << shift;
            EXPECT_FALSE(tracker.dragging());
            // Exactly the threshold is enough, measured from the press point at 100.
            tracker.add_sample(vertical ? pen(100, 100 - threshold, 20) : pen(100 - threshold, 100, 20));
            EXPECT_TRUE(tracker.dragging()) << shift;
            EXPECT_EQ(tracker.samples().size(), 2u);
            // The move that stayed under the threshold was not stored, so the displacement runs
            // from the press: -10 or -20, not -19 or -39.
            EXPECT_EQ(tracker.last_displacement(), vertical ? Point(0, -threshold) : Point(-threshold, 0));
            tracker.add_hold_time(0.02);
            EXPECT_EQ(tracker.hold_time(), -1.0) << "no hold time once dragging";
        }
    }
}

TEST(VelocityTracker, TheReleaseVelocityOverTheLastSamples)
{
    // Velocity is in pixels per second and positive when y falls: 20 pixels up every 10 ms give
    // 2000. Four moves of 10 ms span only 40 ms, which yields 0. In the last case 25 samples span
    // 24 steps, 120 pixels in 120 ms, hence 1000.
    struct Case {
        char const* what;
        int step_ms;
        int step_y;
        int moves;
        int pause_ms; // before the release at the last point
        double expected;
    } const cases[] = {
        { "steady", 10, -20, 10, 0, 2000.0 },
        { "slow", 20, -4, 10, 0, 200.0 },
        { "downward", 10, 15, 10, 0, -1500.0 },
        { "shorter than 50 ms", 10, -30, 4, 0, 0.0 },
        { "a pause longer than the window", 10, -20, 10, 260, 0.0 },
        // 25 samples at most: the window then starts at the 25th from the newest.
        { "many samples", 5, -5, 40, 0, 1000.0 },
    };
    for (Case const& c : cases) {
        VelocityTracker tracker(0);
        tracker.press(pen(50, 400, 1000));
        int time = 1000, y = 400;
        for (int i = 0; i < c.moves; ++i) {
            time += c.step_ms;
            y += c.step_y;
            tracker.add_sample(pen(50, y, time));
        }
        // A release also goes through press(), with down = false. It repeats the last point,
        // pause_ms later, so a pause of 260 pushes all the movement out of the window.
        tracker.press(pen(50, y, time + c.pause_ms, false));
        EXPECT_FALSE(tracker.pressed());
        EXPECT_EQ(tracker.velocity_y(), c.expected) << c.what;
        EXPECT_EQ(tracker.velocity_x(), 0.0) << c.what;
    }
}

TEST(VelocityTracker, TheTickCountMayWrapDuringADrag)
{
    VelocityTracker tracker(0);
    int const start = INT_MAX - 35;
    tracker.press(pen(0, 300, start));
    int y = 300;
    // Counted in unsigned because signed overflow is undefined. The fourth step passes INT_MAX and
    // the time handed on turns negative, yet the ten steps must still measure 200 pixels in 100
    // ms.
    unsigned time = unsigned(start);
    for (int i = 0; i < 10; ++i) {
        time += 10;
        y -= 20;
        tracker.add_sample(pen(0, y, int(time)));
    }
    EXPECT_EQ(tracker.velocity_y(), 2000.0);
}

TEST(VelocityTracker, ACancelledReleaseAddsNoSample)
{
    VelocityTracker tracker(0);
    tracker.press(pen(0, 300, 0));
    tracker.add_sample(pen(0, 250, 60));
    // The coordinates are far outside any screen: if they were stored as a sample, the last y
    // would no longer be 250.
    tracker.press(pen(-1000000, -1000000, 70, false, true));
    EXPECT_FALSE(tracker.pressed());
    EXPECT_EQ(tracker.samples().size(), 2u);
    EXPECT_EQ(tracker.samples().back().y, 250);
}

TEST(Approach, ArrivesPastTheTargetNotOnIt)
{
    // step is a plain amount and the direction comes from the target: 20 goes down to 16. A step
    // that would cross the target is cut back to it and reports arrival: 8 + 4 = 12 becomes 10.
    struct Case {
        double value, target, step;
        bool arrived;
        double after;
    } const cases[] = {
        { 0.0, 10.0, 4.0, false, 4.0 },
        { 6.0, 10.0, 4.0, false, 10.0 }, // landing exactly is not arrival
        { 10.0, 10.0, 4.0, true, 10.0 }, // it arrives on the next call
        { 8.0, 10.0, 4.0, true, 10.0 },
        { 20.0, 10.0, 4.0, false, 16.0 },
        { 12.0, 10.0, 4.0, true, 10.0 },
    };
    for (Case const& c : cases) {
        // A copy, because approach() moves the value it is given.
        double value = c.value;
        EXPECT_EQ(approach(value, c.target, c.step), c.arrived) << c.value;
        EXPECT_EQ(value, c.after) << c.value;
    }
}

} // namespace
