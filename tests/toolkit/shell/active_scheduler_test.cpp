#include <toolkit/shell/active_scheduler.h>
#include <toolkit/shell/timer.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/time.h>
#include <device/window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records which timers fired, in order, by name.
class Recorder : public TimerListener {
public:
    void on_timer(Timer& timer) override
    {
        fired.push_back(names.at(&timer));
        if (rearm == &timer) {
            rearm = nullptr;
            timer.start(again);
        }
    }
    std::map<Timer const*, std::string> names;
    std::vector<std::string> fired;
    Timer* rearm { nullptr };
    double again { 0.0 };
};

// An active object completed by hand; its DoCancel completes it, or does nothing.
class Manual final : public CActive {
public:
    explicit Manual(CActiveScheduler& scheduler, bool completes_on_cancel = true)
        : CActive(scheduler)
        , m_completes_on_cancel(completes_on_cancel)
    {
    }
    void RunL() override { ++runs; }
    void DoCancel() override
    {
        if (m_completes_on_cancel)
            scheduler().notify(*this);
    }
    int runs { 0 };

private:
    bool m_completes_on_cancel;
};

class SchedulerTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        // The phone's clock stands still (DeviceTest) close to the tick count's wrap, so every
        // test crosses it sooner or later.
        offset = 0u - GetTickCount() - 700u;
        device::set_tick_offset(offset);
    }
    // The test clock moves; nothing sleeps.
    void advance(std::uint32_t ms)
    {
        offset += ms;
        device::set_tick_offset(offset);
    }

    // Dispatches whatever is waiting; the count of messages taken.
    int pump()
    {
        int count = 0;
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ++count;
            if (message.message == WM_QUIT) {
                quits.push_back(int(message.wParam));
                continue;
            }
            DispatchMessageW(&message);
        }
        return count;
    }

    Timer& timer(std::string const& name)
    {
        timers.push_back(std::make_unique<Timer>(scheduler, recorder));
        recorder.names[timers.back().get()] = name;
        return *timers.back();
    }

    std::uint32_t offset { 0 };
    CActiveScheduler scheduler { u"DravellClass_Test", nullptr };
    Recorder recorder;
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<int> quits;
};

TEST_F(SchedulerTest, TimersFireInOrderAcrossTheWrap)
{
    timer("late").start(1.0);
    timer("early").start(0.5);
    timer("soon").start(0.001);
    pump();
    EXPECT_TRUE(recorder.fired.empty());
    advance(1);
    pump();
    EXPECT_EQ(recorder.fired, (std::vector<std::string> { "soon" }));
    advance(498);
    pump();
    EXPECT_EQ(recorder.fired.size(), 1u) << "a millisecond early";
    advance(1); // the tick count wraps about here
    pump();
    EXPECT_EQ(recorder.fired, (std::vector<std::string> { "soon", "early" }));
    advance(500);
    pump();
    EXPECT_EQ(recorder.fired, (std::vector<std::string> { "soon", "early", "late" }));
    EXPECT_EQ(scheduler.live_count(), 0);
    advance(5000);
    pump();
    EXPECT_EQ(recorder.fired.size(), 3u) << "each fires once";
}

TEST_F(SchedulerTest, SecondsAreHeldToWhatATimerCanWait)
{
    struct Case {
        double seconds;
        std::uint32_t early_ms; // still waiting after this long
        std::uint32_t due_ms;   // fired after this long
    } const cases[] = {
        { 0.0004, 0, 0 }, // rounds to 0 ms: the next scan
        { -5.0, 0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0, 0 },
        { -std::numeric_limits<double>::infinity(), 0, 0 },
        // A timer 10,000 s or more away still fires.
        { 10000.0, 9999999, 10000000 },
        { 20000.5, 20000499, 20000500 },
        // Beyond the longest, the longest.
        { 3000000.0, 1999999999, 2000000000 },
        { std::numeric_limits<double>::infinity(), 1999999999, 2000000000 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds));
        recorder.fired.clear();
        Timer& t = timer("t");
        t.start(c.seconds);
        if (c.early_ms > 0) {
            advance(c.early_ms);
            pump();
            EXPECT_TRUE(recorder.fired.empty());
            advance(c.due_ms - c.early_ms);
        }
        pump();
        EXPECT_EQ(recorder.fired.size(), 1u);
        EXPECT_FALSE(t.is_active());
    }
}

TEST_F(SchedulerTest, RearmingFromTheListenerAndCancelling)
{
    Timer& repeat = timer("repeat");
    recorder.rearm = &repeat;
    recorder.again = 0.2;
    repeat.start(0.1);
    Timer& cancelled = timer("cancelled");
    cancelled.start(0.15);
    advance(100);
    pump();
    EXPECT_TRUE(repeat.is_active()) << "armed again from its own listener";
    EXPECT_TRUE(cancelled.is_active());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.is_active());
    advance(1000);
    pump();
    EXPECT_EQ(recorder.fired, (std::vector<std::string> { "repeat", "repeat" }));

    // Starting an armed timer again starts it from now.
    Timer& restarted = timer("restarted");
    restarted.start(0.3);
    advance(200);
    restarted.start(0.3);
    advance(200);
    pump();
    EXPECT_EQ(recorder.fired.size(), 2u);
    advance(100);
    pump();
    EXPECT_EQ(recorder.fired.back(), "restarted");
}

TEST_F(SchedulerTest, CancelLetsOtherCompletionsRun)
{
    Manual other(scheduler);
    scheduler.set_active(other);
    scheduler.notify(other);
    Timer& t = timer("t");
    t.start(5.0);
    t.cancel();
    pump();
    EXPECT_EQ(other.runs, 1);
    EXPECT_TRUE(recorder.fired.empty());

    // A completion that comes from another thread while cancel waits for it: the announcement
    // cancel takes off the queue is posted again, so the completion queued before still runs.
    Manual waiting(scheduler, false);
    Manual queued(scheduler);
    scheduler.set_active(waiting);
    scheduler.set_active(queued);
    scheduler.notify(queued);
    std::thread completer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        scheduler.notify(waiting);
    });
    // The first announcement is for queued; it is taken and put back.
    CActive::cancel(waiting);
    completer.join();
    EXPECT_FALSE(CActive::is_active(waiting));
    pump();
    EXPECT_EQ(waiting.runs, 0);
    EXPECT_EQ(queued.runs, 1);
    EXPECT_EQ(scheduler.live_count(), 0);
}

TEST_F(SchedulerTest, ACancelThatMeetsTheQuitPassesItOn)
{
    Manual stuck(scheduler, false);
    scheduler.set_active(stuck);
    PostQuitMessage(7);
    CActive::cancel(stuck);
    EXPECT_FALSE(CActive::is_active(stuck));
    EXPECT_EQ(scheduler.live_count(), 0);
    pump();
    EXPECT_EQ(quits, (std::vector<int> { 7 }));
    // Its request still completes later: ignored, not fatal, and never run.
    scheduler.notify(stuck);
    pump();
    EXPECT_EQ(stuck.runs, 0);
}

TEST_F(SchedulerTest, ACancelWhoseWaitFailsLeavesTheObjectIdle)
{
    Manual stuck(scheduler, false);
    scheduler.set_active(stuck);
    // Without its window the scheduler can take no completion: GetMessageW fails.
    ASSERT_TRUE(DestroyWindow(scheduler.window()));
    CActive::cancel(stuck);
    EXPECT_FALSE(CActive::is_active(stuck)) << "its destructor would be fatal";
    EXPECT_EQ(scheduler.live_count(), 0);
    pump();
    EXPECT_TRUE(quits.empty()) << "no quit is made up";
}

// Each broken invariant ends the process with its line last in the log.
struct Fatal {
    char const* name; // of the test's run: what breaks the invariant
    std::function<void(CActiveScheduler&, Recorder&)> act;
    std::string line;
};
void PrintTo(Fatal const& fatal, std::ostream* out) { *out << fatal.name; }

class SchedulerDeathTest : public SchedulerTest, public ::testing::WithParamInterface<Fatal> { };

TEST_P(SchedulerDeathTest, EndsTheProcessWithItsLine)
{
    // Forked, so the child writes its last line through the log this process has open.
    GTEST_FLAG_SET(death_test_style, "fast");
    test::start_log();
    EXPECT_EXIT(GetParam().act(scheduler, recorder), ::testing::ExitedWithCode(0), "");
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    std::string const last(lines.back().begin(), lines.back().end());
    EXPECT_NE(last.find(GetParam().line), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Invariants, SchedulerDeathTest,
    ::testing::Values(
        Fatal { "ArmedTimerWhenTheSchedulerEnds",
            [](CActiveScheduler& scheduler, Recorder& recorder) {
                auto* armed = new Timer(scheduler, recorder);
                armed->start(1.0);
                scheduler.~CActiveScheduler();
            },
            "Gluck: Some active objects still live while scheduler is terminating active_counter=1 @ " },
        Fatal { "OutstandingObjectMadeActiveAgain",
            [](CActiveScheduler& scheduler, Recorder&) {
                Manual twice(scheduler);
                scheduler.set_active(twice);
                scheduler.set_active(twice);
            },
            " is already active @ CActiveScheduler::set_active()" },
        Fatal { "IdleObjectCompleted",
            [](CActiveScheduler& scheduler, Recorder&) {
                Manual idle(scheduler);
                scheduler.notify(idle);
            },
            " is not active @ CActiveScheduler::notify()" },
        Fatal { "OutstandingObjectDestroyed",
            [](CActiveScheduler& scheduler, Recorder&) {
                Manual gone(scheduler);
                scheduler.set_active(gone);
            },
            " is already active @ CActive::~CActive()" }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
