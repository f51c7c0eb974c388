#include <foundation/time/stopwatch.h>

#include "support/test_device.h"

#include <device/control.h>
#include <device/time.h>

namespace {

class StopwatchTest : public test::DeviceTest {
protected:
    // Puts the tick count `before_wrap` milliseconds short of 2^32.
    void near_wrap(std::uint32_t before_wrap)
    {
        device::set_tick_offset(0);
        m_offset = 0u - GetTickCount() - before_wrap;
        device::set_tick_offset(m_offset);
    }
    // Moves the tick count on, as if that much time went by.
    void advance(std::uint32_t ms)
    {
        m_offset += ms;
        device::set_tick_offset(m_offset);
    }

private:
    std::uint32_t m_offset { 0 };
};

// Real time also passes while a test runs; a second is far more than it takes.
constexpr double slack_ms = 1000;

TEST_F(StopwatchTest, MsStopwatchAcrossTheWrap)
{
    near_wrap(500);
    MsStopwatch watch;
    advance(1500);
    std::uint32_t lap = watch.lap();
    EXPECT_GE(lap, 1500u);
    EXPECT_LT(lap, 1500u + slack_ms);
    // The lap started again.
    EXPECT_LT(watch.lap(), slack_ms);
}

TEST_F(StopwatchTest, StopwatchAcrossTheWrapIsPositive)
{
    near_wrap(200);
    Stopwatch watch;
    EXPECT_GT(watch.restart(), 4294967295.0 - 200 - slack_ms);
    advance(2000);
    double elapsed = watch.elapsed();
    EXPECT_GE(elapsed, 2.0);
    EXPECT_LT(elapsed, 2.0 + slack_ms / 1000);
    // elapsed keeps the start, lap moves it.
    EXPECT_GE(watch.lap(), elapsed);
    EXPECT_LT(watch.elapsed(), slack_ms / 1000);
    advance(3000);
    EXPECT_GE(watch.lap(), 3.0);
}

TEST_F(StopwatchTest, RestartGivesTheNewStart)
{
    Stopwatch watch;
    advance(5000);
    double start = watch.restart();
    double now = GetTickCount();
    EXPECT_LE(start, now);
    EXPECT_GT(start, now - slack_ms);
    EXPECT_LT(watch.elapsed(), slack_ms / 1000);
}

} // namespace
