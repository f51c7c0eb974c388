#include "app_test_support.h"
#include "foundation/platform_test_log.h"

#include <toolkit/shell/key_codes.h>
#include <toolkit/shell/single_instance.h>

#include <foundation/text/number.h>

#include <device/control.h>
#include <device/sync.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace app_test;

// Records what the host hands to the controller, in one list with the screen's events.
class RecordingDelegate : public AppDelegate {
public:
    void on_other_instance_started(std::u16string const& line) override { lines.push_back(line); }
    int can_close() override { return allow_close; }
    void on_resolution_changed() override { ++resolution_changes; }
    void on_deactivated() override { activations.push_back(false); }
    void on_activated() override { activations.push_back(true); }
    int on_key(KeyEvent const& event) override
    {
        keys.push_back(event);
        return consume_keys;
    }

    std::vector<std::u16string> lines;
    std::vector<KeyEvent> keys;
    std::vector<bool> activations;
    int allow_close = 1;
    int consume_keys = 0;
    int resolution_changes = 0;
};

class AppWindowHostTest : public AppTest {
protected:
    Application& start_with_screen()
    {
        Application& application = start();
        application.set_delegate(&delegate);
        application.show_screen(screen, false, false);
        main = application.window().main_window();
        return application;
    }
    // Posts the quit after what is queued and runs the loop to it.
    void run_queue()
    {
        PostQuitMessage(0);
        app->run();
    }
    void hand_over(std::u16string const& text, ULONG_PTR data = 0)
    {
        COPYDATASTRUCT record { data, DWORD(text.size() * 2), const_cast<char16_t*>(text.data()) };
        SendMessageW(main, WM_COPYDATA, 0, LPARAM(&record));
    }
    void TearDown() override
    {
        if (app)
            app->set_delegate(nullptr);
        AppTest::TearDown();
    }

    RecordingDelegate delegate;
    ColourScreen screen { red };
    HWND main = nullptr;
};

TEST_F(AppWindowHostTest, APressAndLiftGiveOnePressAndOneReleaseAtTheLiftPoint)
{
    start_with_screen();
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_LBUTTONDOWN, 1, MAKELPARAM(10, 20));
    PostMessageW(main, WM_MOUSEMOVE, 1, MAKELPARAM(WORD(-5), 25));
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    run_queue();
    ASSERT_EQ(screen.pen.size(), 2u);
    EXPECT_TRUE(screen.pen[0].down);
    EXPECT_EQ(screen.pen[0].x, 10);
    EXPECT_EQ(screen.pen[0].y, 20);
    EXPECT_FALSE(screen.pen[1].down);
    EXPECT_FALSE(screen.pen[1].cancelled);
    EXPECT_EQ(screen.pen[1].x, 30);
    EXPECT_EQ(screen.pen[1].y, 40);
    ASSERT_EQ(screen.moves.size(), 1u);
    EXPECT_EQ(screen.moves[0].x, -5) << "positions are signed 16-bit";
    EXPECT_EQ(GetCapture(), nullptr);

    // A capture lost before any lift arrives as a cancelled release.
    PostMessageW(main, WM_LBUTTONDOWN, 1, MAKELPARAM(50, 60));
    run_queue();
    EXPECT_EQ(GetCapture(), main);
    ReleaseCapture();
    ASSERT_EQ(screen.pen.size(), 4u);
    EXPECT_TRUE(screen.pen[3].cancelled);
    EXPECT_EQ(screen.pen[3].x, pen_not_lifted);
    EXPECT_EQ(screen.pen[3].y, pen_not_lifted);
}

TEST_F(AppWindowHostTest, KeysGoToTheDelegateFirstAndHotKeysStraightToTheScreens)
{
    start_with_screen();
    PostMessageW(main, WM_KEYDOWN, VK_UP, 1);
    PostMessageW(main, WM_KEYDOWN, VK_UP, LPARAM(1) << 30 | 1); // held: a repeat
    PostMessageW(main, WM_KEYUP, VK_UP, LPARAM(3) << 30 | 1);
    PostMessageW(main, WM_HOTKEY, 7, MAKELPARAM(0, WORD(VK_TSOFT1)));
    PostMessageW(main, WM_HOTKEY, 7, MAKELPARAM(WORD(MOD_KEYUP), WORD(VK_TSOFT1)));
    run_queue();
    ASSERT_EQ(delegate.keys.size(), 3u) << "hot keys bypass the delegate";
    ASSERT_EQ(screen.keys.size(), 5u);
    struct Expected {
        int key;
        bool down;
        bool first;
    } const expected[] = { { key_up, true, true }, { key_up, true, false }, { key_up, false, true },
        { key_soft_left, true, true }, { key_soft_left, false, true } };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen.keys[i].key, expected[i].key);
        EXPECT_EQ(screen.keys[i].down, expected[i].down);
        EXPECT_EQ(screen.keys[i].first, expected[i].first);
    }

    delegate.consume_keys = 1;
    PostMessageW(main, WM_KEYDOWN, VK_DOWN, 1);
    run_queue();
    EXPECT_EQ(screen.keys.size(), 5u) << "the delegate consumed it";

    // Characters come once, from TranslateMessage of the key.
    delegate.consume_keys = 0;
    PostMessageW(main, WM_KEYDOWN, '7', 1);
    run_queue();
    EXPECT_EQ(screen.chars, u"7");
}

TEST_F(AppWindowHostTest, CloseAsksTheDelegate)
{
    start_with_screen();
    delegate.allow_close = 0;
    EXPECT_EQ(SendMessageW(main, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(main));
    delegate.allow_close = 1;
    EXPECT_EQ(SendMessageW(main, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(app->run(), 0) << "WM_DESTROY posted the quit";
}

TEST_F(AppWindowHostTest, HandedOverLinesAreDeliveredOnceEachTheLaterFirst)
{
    start_with_screen();
    hand_over(u"first");
    hand_over(u"message");
    hand_over(command_line_empty);
    hand_over(u"ignored", 1);
    EXPECT_EQ(app->window().queued_command_lines().size(), 3u);
    EXPECT_TRUE(delegate.lines.empty()) << "delivered from the queue, not inside the send";
    run_queue();
    EXPECT_EQ(delegate.lines, (std::vector<std::u16string> { u"", u"message", u"first" }));
    EXPECT_TRUE(app->window().queued_command_lines().empty());
}

// Long work pumps the queue: a hand-over or a key then would change the screens under it.
TEST_F(AppWindowHostTest, ThePumpKeepsInputAndHandOversForTheRunLoopInTheirOrder)
{
    start_with_screen();
    delegate.consume_keys = 1;
    PostMessageW(main, WM_KEYDOWN, VK_LEFT, 1);
    hand_over(u"open:1");
    PostMessageW(main, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 4));
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    PostMessageW(main, WM_CHAR, 'x', 1);
    PostMessageW(main, WM_HOTKEY, 1, MAKELPARAM(0, WORD(VK_TSOFT2)));
    app->pump_messages();
    EXPECT_TRUE(delegate.keys.empty());
    EXPECT_TRUE(delegate.lines.empty());
    EXPECT_TRUE(screen.pen.empty());
    EXPECT_TRUE(screen.keys.empty());
    EXPECT_EQ(app->window().held_message_count(), 6u);
    EXPECT_EQ(app->window().queued_command_lines().size(), 1u) << "the copy itself was taken at once";

    run_queue();
    EXPECT_EQ(app->window().held_message_count(), 0u);
    ASSERT_EQ(delegate.keys.size(), 1u);
    EXPECT_EQ(delegate.keys[0].key, key_left);
    EXPECT_EQ(delegate.lines, std::vector<std::u16string> { u"open:1" });
    ASSERT_EQ(screen.pen.size(), 2u);
    EXPECT_EQ(screen.chars, u"x");
    ASSERT_EQ(screen.keys.size(), 1u);
    EXPECT_EQ(screen.keys[0].key, key_soft_right);
}

TEST_F(AppWindowHostTest, KeysTypedDuringLongWorkKeepTheirCharactersInTheOrderTyped)
{
    start_with_screen();
    test::start_log();
    for (WPARAM key : { WPARAM('1'), WPARAM('2'), WPARAM('3') })
        PostMessageW(main, WM_KEYDOWN, key, 1);
    app->pump_messages();
    PostMessageW(main, WM_KEYDOWN, '4', 1); // typed after the work, behind the held ones
    run_queue();
    EXPECT_EQ(screen.chars, u"1234");
    std::vector<std::u16string> input;
    for (std::u16string const& line : test::log_lines())
        if (line.rfind(u"WM_KEYDOWN = ", 0) == 0 || line.rfind(u"WM_CHAR=", 0) == 0)
            input.push_back(line.substr(0, line.find(u' ', line.rfind(u"WM_CHAR=", 0) == 0 ? 0 : 13)));
    EXPECT_EQ(input,
        (std::vector<std::u16string> { u"WM_KEYDOWN = 49(1)", u"WM_CHAR=1", u"WM_KEYDOWN = 50(2)", u"WM_CHAR=2",
            u"WM_KEYDOWN = 51(3)", u"WM_CHAR=3", u"WM_KEYDOWN = 52(4)", u"WM_CHAR=4" }))
        << "each character after its key";
}

TEST_F(AppWindowHostTest, TheDefaultDelegateBringsTheWindowToTheFront)
{
    Application& application = start_with_screen();
    AppDelegate plain;
    application.set_delegate(&plain);
    application.minimize();
    EXPECT_FALSE(IsWindowVisible(main));
    hand_over(u"message");
    run_queue();
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(GetForegroundWindow(), main);

    // A disabled window stays where it is.
    application.minimize();
    EnableWindow(main, FALSE);
    application.bring_to_front();
    EXPECT_FALSE(IsWindowVisible(main));
}

TEST_F(AppWindowHostTest, ANullNotifierDetachesTheContacts)
{
    start_with_screen();
    app->window().attach_contact_notifier(nullptr);
    PostMessageW(main, WM_APP, 0, 0);
    app->pump_messages();
    SUCCEED() << "nothing to hand the message to";
}

TEST_F(AppWindowHostTest, ActivationStopsAndRestartsFrames)
{
    start_with_screen();
    app->set_idle();
    EXPECT_FALSE(app->is_animating());
    SendMessageW(main, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(app->window().inactive());
    SendMessageW(main, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(app->is_animating()) << "activation clears idle too";
    EXPECT_EQ(delegate.activations, (std::vector<bool> { false, true }));
}

TEST_F(AppWindowHostTest, ASettingsChangeTellsTheDelegateOnlyWhenTheScreenChanged)
{
    start_with_screen();
    SendMessageW(main, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    EXPECT_EQ(delegate.resolution_changes, 0);
    device::set_config("orientation", "1");
    SendMessageW(main, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    EXPECT_EQ(delegate.resolution_changes, 1);
    SendMessageW(main, WM_SETTINGCHANGE, 0x1234, 0);
    EXPECT_EQ(delegate.resolution_changes, 1);
}

TEST_F(AppWindowHostTest, TheGdiModeLeavesRoomForTheBarsAndTheDirectModeTakesTheScreen)
{
    Application& application = start_with_screen();
    ScreenMetrics const gdi = application.get_client_area();
    int const bar = application.window().menu_bar_height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(gdi.client_top, bar);
    EXPECT_EQ(gdi.client_height, gdi.screen_height - 2 * bar);
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(main, &rect));
    EXPECT_EQ(rect.top, bar);
    EXPECT_EQ(rect.bottom - rect.top, gdi.client_height);

    application.use_direct_display(GetShellOrientation());
    ASSERT_NE(application.window().display(), nullptr);
    ScreenMetrics const direct = application.get_client_area();
    EXPECT_EQ(direct.client_width, gdi.screen_width);
    EXPECT_EQ(direct.client_height, gdi.screen_height);
    ASSERT_TRUE(GetWindowRect(main, &rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, gdi.screen_height);
    application.tick(0.01);
    EXPECT_EQ(screen.height(), gdi.screen_height) << "the top screen is laid out anew on the next frame";

    application.use_gdi_display(false);
    EXPECT_EQ(application.window().display(), nullptr);
    EXPECT_EQ(application.get_client_area().client_top, 0) << "no task bar";
}

TEST_F(AppWindowHostTest, WithoutADirectDisplayTheWindowStaysInGdiModeAndPaints)
{
    Application& application = start_with_screen();
    test::start_log();
    RECT before {};
    ASSERT_TRUE(GetWindowRect(main, &before));
    device::fail("Display::Create");
    application.use_direct_display(GetShellOrientation());
    device::clear_failures();
    EXPECT_EQ(application.window().display(), nullptr);
    EXPECT_TRUE(application.window().gdi_mode());
    auto const lines = test::log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Application::use_direct_display no display, GDI mode stays"),
        lines.end());
    RECT after {};
    ASSERT_TRUE(GetWindowRect(main, &after));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    // The frame timer still drives frames: its tick invalidates the window, whose paint shows the screen.
    std::uint64_t const presents = device::last_presented_frame().serial;
    ValidateRect(main, nullptr);
    SendMessageW(main, WM_TIMER, frame_timer_id, 0);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, main, WM_PAINT, WM_PAINT, PM_REMOVE)) << "the frame timer's tick asks for a paint";
    DispatchMessageW(&msg);
    device::ScreenFrame const shown = device::last_presented_frame();
    ASSERT_GT(shown.serial, presents);
    // Below the frame-time overlay (the log is on).
    EXPECT_EQ(shown.pixels[std::size_t(after.top + 40) * std::size_t(shown.width) + 1], red);
}

// The frame loop on the direct display, driven by the test clock.
TEST_F(AppWindowHostTest, APopupDimsOverItsFramesAndTheScreenComesBack)
{
    Application& application = start_with_screen();
    application.use_direct_display(GetShellOrientation());
    AppWindow& host = application.window();
    std::uint32_t clock = 0;
    auto frame = [&] {
        clock += 40;
        device::set_tick_offset(clock);
        std::uint64_t const before = device::last_presented_frame().serial;
        host.tick_frame(false);
        device::ScreenFrame shown = device::last_presented_frame();
        return shown.serial == before ? device::ScreenFrame {} : shown;
    };
    device::ScreenFrame first = frame();
    ASSERT_EQ(first.width, application.get_client_area().client_width);
    EXPECT_EQ(first.pixels[0], red);
    frame();
    EXPECT_EQ(frame().width, 0) << "nothing dirty: no frame";

    BoxPopup popup(white);
    application.show_screen(popup, true, true);
    for (int level = dim_none; level >= dim_darkest; level -= dim_step) {
        device::ScreenFrame shown = frame();
        ASSERT_GT(shown.width, 0) << level;
        EXPECT_EQ(shown.pixels[0], faded(red, level));
        Point const inside = popup.box_origin() + Point(2, 2);
        EXPECT_EQ(shown.pixels[std::size_t(inside.y) * std::size_t(shown.width) + std::size_t(inside.x)], white);
    }
    frame();
    EXPECT_EQ(frame().width, 0);

    application.close_screen(popup, true);
    for (int level = dim_darkest; level <= dim_none; level += dim_step)
        EXPECT_EQ(frame().pixels.at(0), faded(red, level)) << level;

    // A stall of two seconds is one step of 0.1 s.
    screen.ticks.clear();
    clock += 2000;
    device::set_tick_offset(clock);
    host.tick_frame(false);
    ASSERT_EQ(screen.ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(screen.ticks[0], 0.1);
}

TEST_F(AppWindowHostTest, TheDirectDisplayOverAnEmptyStackStartsFromWhatIsOnTheScreen)
{
    Application& application = start_with_screen();
    InvalidateRect(main, nullptr, FALSE);
    SendMessageW(main, WM_PAINT, 0, 0);
    RECT rect {};
    GetWindowRect(main, &rect);
    application.close_screen(screen, false);
    application.use_direct_display(GetShellOrientation());
    RenderSurface const& captured = application.background();
    ASSERT_EQ(captured.size(), Size(application.get_client_area().client_width, application.get_client_area().client_height));
    EXPECT_EQ(pixel_at(captured, 3, int(rect.top) + 3), red) << "the window's last paint";
}

TEST_F(AppWindowHostTest, WithoutAWindowClassTheHostLogsItAndTheRunEndsAtOnce)
{
    test::start_log();
    ASSERT_FALSE(show_running_instance_open_bracket(u"", u"ShellTest"));
    device::fail("RegisterClassW");
    Application& application = start();
    EXPECT_EQ(application.window().main_window(), nullptr);
    EXPECT_EQ(application.run(), 0);
    auto const lines = test::log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"AppWindow: RegisterClassW failed"), lines.end());
    // The mutex is free for the next start.
    DWORD waited = WAIT_FAILED;
    std::thread([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"DravellClass_ShellTest");
        waited = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }).join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
}

TEST_F(AppWindowHostTest, TheLogWritesAddressesAndHandlesWhole)
{
    test::start_log();
    Application& application = start();
    auto lines = test::log_lines();
    std::u16string const address = format_int64(std::int64_t(reinterpret_cast<std::uintptr_t>(&application)));
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Application::Application() this=" + address), lines.end());
}

TEST_F(AppWindowHostTest, PaintingInGdiModeGoesThroughBeginPaintEvenWithoutABackBuffer)
{
    start_with_screen();
    device::fail("create_gdi_pixel_buffer");
    InvalidateRect(main, nullptr, FALSE);
    SendMessageW(main, WM_PAINT, 0, 0);
    MSG msg {};
    EXPECT_FALSE(PeekMessageW(&msg, main, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "BeginPaint validated the window";
    device::clear_failures();
    InvalidateRect(main, nullptr, FALSE);
    SendMessageW(main, WM_PAINT, 0, 0);
    device::ScreenFrame const shown = device::last_presented_frame();
    ASSERT_GT(shown.width, 0);
    RECT rect {};
    GetWindowRect(main, &rect);
    EXPECT_EQ(shown.pixels[std::size_t(rect.top + 1) * std::size_t(shown.width) + 1], red);
}

} // namespace
