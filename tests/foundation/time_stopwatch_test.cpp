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

TEST_F(StopwatchTest, MsStopwatchAcrossTheWrap)
{
    near_wrap(500);
    MsStopwatch watch;
    advance(1500);
    EXPECT_EQ(watch.lap(), 1500u);
    // The lap started again.
    EXPECT_EQ(watch.lap(), 0u);
}

TEST_F(StopwatchTest, StopwatchAcrossTheWrapIsPositive)
{
    near_wrap(200);
    Stopwatch watch;
    EXPECT_DOUBLE_EQ(watch.restart(), 4294967295.0 - 199);
    advance(2000);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 2.0);
    // elapsed keeps the start, lap moves it.
    EXPECT_DOUBLE_EQ(watch.lap(), 2.0);
    EXPECT_EQ(watch.elapsed(), 0.0);
    advance(3000);
    EXPECT_DOUBLE_EQ(watch.lap(), 3.0);
}

TEST_F(StopwatchTest, RestartGivesTheNewStart)
{
    Stopwatch watch;
    advance(5000);
    EXPECT_EQ(watch.restart(), double(GetTickCount()));
    EXPECT_EQ(watch.elapsed(), 0.0);
}

} // namespace
