#include <toolkit/shell/application.h>

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the window host hands to the contacts.
class RecordingNotifier : public ContactNotifier {
public:
    bool open_contacts(HWND window) override
    {
        opened.push_back(window);
        return true;
    }
    LRESULT on_pim_notification(UINT message, WPARAM wparam, LPARAM) override
    {
        seen.push_back({ message, wparam });
        return 0;
    }

    std::vector<HWND> opened;
    std::vector<std::pair<UINT, WPARAM>> seen;
};

class AppWindowTest : public test::DeviceTest { };

TEST_F(AppWindowTest, TheNotifierIsOpenedOnTheMainWindowAndSeesItsMessages)
{
    Application application(u"Parvela");
    AppWindow& window = application.window();
    ASSERT_NE(window.main_window(), nullptr);
    EXPECT_EQ(window.class_name(), u"DravellClass_Parvela");
    EXPECT_EQ(FindWindowW(u"DravellClass_Parvela", u"Parvela"), window.main_window());

    RecordingNotifier notifier;
    window.attach_contact_notifier(notifier);
    EXPECT_EQ(notifier.opened, std::vector<HWND> { window.main_window() });
    ASSERT_TRUE(PostMessageW(window.main_window(), 0x8102, 7, 0));
    ASSERT_TRUE(PostMessageW(window.main_window(), WM_APP, 8, 0));
    EXPECT_TRUE(notifier.seen.empty()) << "posted, so only the pump delivers them";
    application.pump_messages();
    std::vector<std::pair<UINT, WPARAM>> const expected = { { 0x8102u, 7u }, { WM_APP, 8u } };
    EXPECT_EQ(notifier.seen, expected);

    window.detach_contact_notifier(notifier);
    ASSERT_TRUE(PostMessageW(window.main_window(), 0x8100, 9, 0));
    application.pump_messages();
    EXPECT_EQ(notifier.seen.size(), 2u);
}

TEST_F(AppWindowTest, ThePumpLeavesAQuitForTheRunLoop)
{
    Application application(u"Parvela");
    HWND const main = application.window().main_window();
    ASSERT_TRUE(PostMessageW(main, WM_APP, 1, 0));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageW(main, WM_APP, 2, 0));
    application.pump_messages();
    // Both posted messages were dispatched; the quit is queued again for the run loop.
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(AppWindowTest, ThePumpStopsAfterTheFrameTimer)
{
    Application application(u"Parvela");
    HWND const main = application.window().main_window();
    RecordingNotifier notifier;
    application.window().attach_contact_notifier(notifier);
    ASSERT_TRUE(PostMessageW(main, WM_TIMER, 2, 0));
    ASSERT_TRUE(PostMessageW(main, WM_APP, 5, 0));
    application.pump_messages();
    ASSERT_EQ(notifier.seen.size(), 1u);
    EXPECT_EQ(notifier.seen[0].first, static_cast<UINT>(WM_TIMER));
    application.pump_messages();
    EXPECT_EQ(notifier.seen.size(), 2u);
}

} // namespace
