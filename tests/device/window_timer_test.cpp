// Timers elapse on the tick count: moving the test clock makes them due without sleeping.
#include "window_fixture.h"

#include <device/control.h>
#include <device/time.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace test {
namespace {

class WindowTimerTest : public WindowTest {
protected:
    void advance(std::uint32_t ms)
    {
        offset += ms;
        device::set_tick_offset(offset);
    }
    std::uint32_t offset = 0;
};

TEST_F(WindowTimerTest, DueTimersComeAfterPostedAndPaintAndRearm)
{
    HWND window = make_window();
    ShowWindow(window, SW_SHOWNA); // only a visible window is painted
    ValidateRect(window, nullptr);
    ASSERT_EQ(SetTimer(window, 2, 60000, nullptr), 2u);
    MSG msg {};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    advance(60000);
    PostMessageW(window, WM_USER + 1, 0, 0);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(pump(), (std::vector<UINT> { WM_USER + 1, WM_PAINT, WM_TIMER }));
    EXPECT_EQ(received().back().wparam, 2u); // the timer's id
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // re-armed for another minute
    advance(59000);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    advance(1000);
    EXPECT_EQ(pump(), (std::vector<UINT> { WM_TIMER }));
    ASSERT_TRUE(KillTimer(window, 2));
    advance(120000);
    EXPECT_TRUE(pump().empty());
    EXPECT_FALSE(KillTimer(window, 2));
}

TEST_F(WindowTimerTest, SettingAgainRearmsAndIdsAreApart)
{
    HWND window = make_window();
    SetTimer(window, 1, 1000 * 60, nullptr);
    SetTimer(window, 3, 1000 * 90, nullptr);
    advance(50000);
    SetTimer(window, 1, 1000 * 60, nullptr); // starts again from now
    advance(40000);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    advance(20000);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(WindowTimerTest, GetMessageWakesWhenTheClockMoves)
{
    HWND window = make_window();
    SetTimer(window, 5, 3600 * 1000, nullptr); // an hour: only a clock move brings it
    std::thread mover([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        device::set_tick_offset(3600 * 1000);
    });
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    mover.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 5u);
    offset = 3600 * 1000;
}

std::vector<std::pair<HWND, UINT_PTR>> g_timer_calls;
void record_timer(HWND window, UINT, UINT_PTR id, DWORD) { g_timer_calls.push_back({ window, id }); }

TEST_F(WindowTimerTest, DispatchingATimerWithAProcedureCallsIt)
{
    g_timer_calls.clear();
    HWND window = make_window();
    UINT_PTR const thread_timer = SetTimer(nullptr, 0, 1000, &record_timer);
    ASSERT_NE(thread_timer, 0u);
    ASSERT_EQ(SetTimer(window, 4, 1000, &record_timer), 4u);
    advance(1000);
    MSG msg {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(g_timer_calls, (std::vector<std::pair<HWND, UINT_PTR>> { { nullptr, thread_timer }, { window, 4 } }));
    auto const messages = received_messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), UINT(WM_TIMER)), 0) << "the window's procedure is not called";
    KillTimer(nullptr, thread_timer);
    KillTimer(window, 4);
}


// The one test of the host's clock driving the timers: it runs, and GetMessageW waits until due.
TEST_F(WindowTimerTest, AShortTimerFiresOnItsOwn)
{
    device::freeze_tick_count(false);
    HWND window = make_window();
    SetTimer(window, 9, 1, nullptr);
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, window, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.wParam, 9u);
}

} // namespace
} // namespace test
