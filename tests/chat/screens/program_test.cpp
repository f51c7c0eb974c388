// The installed Parvela.exe on a phone of its own, driven through the device tool as a user and
// the system drive it: the start with its timing lines, hand-overs, first commands and their
// letter-case variants, the background start for a new SMS with its alert, and the ends a skin
// exception gives. The fixed font and a frozen wall clock keep the layout exact.
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace program_test;

TEST_F(ProgramTest, AStartShowsTheMainScreenAndASecondStartHandsItsLineOver)
{
    auto run = start("");
    ASSERT_TRUE(wait_for("start time2:")) << log();
    std::string const text = log();
    auto const lines = lines_of(text);
    long const time1 = line_matching(lines, "time1: \\d+"), time2 = line_matching(lines, "time2: \\d+");
    long const time3 = line_matching(lines, "time3:\\d+"), total = line_matching(lines, "total_load_time:\\d+");
    EXPECT_TRUE(time1 >= 0 && time1 < time2 && time2 < time3 && total == time3 + 1) << text;
    long const start1 = line_matching(lines, "start time1:\\d+"), start2 = line_matching(lines, "start time2:\\d+");
    EXPECT_TRUE(total < start1 && start1 < start2) << text;
    EXPECT_EQ(text.find("view_action:"), std::string::npos) << "an empty line opens no chat";
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();

    // The second start hands "open:" over and ends at once with 0; the running copy opens the chat.
    auto second = tool({ "launch", "--wait", program + " open:+79123456789" });
    EXPECT_NE(second.out.find("exit code 0"), std::string::npos) << second.out << second.err;
    EXPECT_TRUE(wait_for("on_other_instance_started:open:+79123456789\nview_action:open:+79123456789\n")) << log();
    // "message" while running: a poll at once, the window stays in front.
    ASSERT_EQ(tool({ "launch", "--wait", program + " message" }).code, 0);
    EXPECT_TRUE(wait_for("on_other_instance_started:message\n")) << log();
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();

    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ProgramTest, HandOversDuringTheSplashLeaveTheStartItsOpenCommand)
{
    // A second start waits for the first one's window, so these arrive while the splash shows.
    auto run = start("open:+79123456789");
    ASSERT_EQ(tool({ "launch", "--wait", program + " message" }).code, 0);
    ASSERT_TRUE(wait_for("start time2:")) << log();
    std::string text = log();
    EXPECT_NE(text.find("on_other_instance_started:message\n"), std::string::npos) << text;
    EXPECT_NE(text.find("view_action:open:+79123456789\n"), std::string::npos) << text;
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << "not minimised";
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");

    std::filesystem::remove(device.host(u"\\Temp\\Parvela.exe.txt"));
    run = start("");
    ASSERT_EQ(tool({ "launch", "--wait", program + " open:+79990001122" }).code, 0);
    ASSERT_TRUE(wait_for("start time2:")) << log();
    text = log();
    EXPECT_NE(text.find("view_action:open:+79990001122\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("start time1:"), text.rfind("start time1:")) << "one start step";
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ProgramTest, OnlyTheExactCommandsCountAndOddLinesStartNormally)
{
    std::string const long_line(100000, 'x');
    struct Case {
        std::string line;
        std::string expected; // in the log once the start step ran; empty: no view_action at all
    } const cases[] = {
        { "Message", "" },
        { "OPEN:+79123456789", "" },
        { "message ", "" },
        { "open:", "view_action:open:\n" },
        // Controls pass as they are; a lone surrogate, which no command line can carry as UTF-8, comes
        // as U+FFFD replacements. The chat of such a name opens (a typed number), nothing breaks.
        { "open:\x01\x1b+7\xed\xa0\x80", "view_action:open:\x01\x1b+7\xef\xbf\xbd" },
        { long_line, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        std::filesystem::remove(device.host(u"\\Temp\\Parvela.exe.txt"));
        auto run = start(c.line);
        ASSERT_TRUE(wait_for("start time2:")) << log();
        std::string const text = log();
        if (c.expected.empty())
            EXPECT_EQ(text.find("view_action:"), std::string::npos) << text.substr(0, 2000);
        else
            EXPECT_NE(text.find(c.expected), std::string::npos) << text.substr(0, 2000);
        EXPECT_EQ(text.find("show_splash"), std::string::npos);
        auto const closed = tool({ "close" });
        EXPECT_EQ(closed.code, 0) << closed.err;
        EXPECT_EQ(exit_line(*run), "exit code 0");
    }
}

TEST_F(ProgramTest, ABackgroundStartAlertsAndCancelMarksReadAndEnds)
{
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "Hello :-)" }).code, 0);
    auto run = start("message");
    ASSERT_TRUE(wait_for("form_alert message:Hello :-)\n")) << log();
    std::string const text = log();
    EXPECT_EQ(text.find("start time1:"), std::string::npos) << "no start step before View";
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();
    ASSERT_EQ(tool({ "tap", std::to_string(cancel_x), std::to_string(buttons_y) }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
    EXPECT_NE(tool({ "messages" }).out.find("\tread\t"), std::string::npos) << tool({ "messages" }).out;
    EXPECT_FALSE(running()) << tool({ "windows" }).out;
}

TEST_F(ProgramTest, ViewOfAServiceSendersAlertOpensItsChatAfterTheSplash)
{
    ASSERT_EQ(tool({ "deliver", "--name", "Operator", "--text", "Balance 12.50" }).code, 0);
    auto run = start("message");
    ASSERT_TRUE(wait_for("form_alert message:Balance 12.50\n")) << log();
    ASSERT_EQ(tool({ "tap", std::to_string(view_x), std::to_string(buttons_y) }).code, 0);
    ASSERT_TRUE(wait_for("view_action:open:Operator\n")) << log();
    ASSERT_TRUE(wait_for("start time2:")) << log();
    // The chat opened, so its message is read.
    for (int i = 0; i < 100 && tool({ "messages" }).out.find("\tunread\t") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(tool({ "messages" }).out.find("\tread\t"), std::string::npos) << tool({ "messages" }).out;
    EXPECT_EQ(tool({ "close" }).code, 0);
}

TEST_F(ProgramTest, ASkinExceptionEndsTheRunWithItsLineLastAndTheChosenSkinIsForgotten)
{
    // A chosen skin that loads but has none of the main screen's nodes: the splash skin under
    // another name.
    std::filesystem::path const skins = device.host(u"\\Program Files\\Quor\\Parvela\\skins\\bin");
    std::filesystem::copy_file(skins / "splash.skin", skins / "broken.skin");
    ASSERT_EQ(tool({ "reg", "set", settings_key, "Skin", "broken" }).code, 0);
    auto run = start("");
    EXPECT_EQ(exit_line(*run), "exit code 1");
    std::string text = log();
    auto lines = lines_of(text);
    ASSERT_GE(lines.size(), 2u) << text;
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("WinMain: NodeNotFound(InSkin)? .*"))) << text;
    EXPECT_EQ(lines[lines.size() - 2], "WinMain: the skin broken ended the run, Skin deleted") << text;
    EXPECT_EQ(tool({ "reg", "get", settings_key, "Skin" }).code, 1) << "Skin is gone";
    // The next start runs on the default skin.
    auto again = start("");
    EXPECT_TRUE(wait_for("start time2:")) << log();
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*again), "exit code 0");

    // A splash skin that cannot be read: the splash cannot bind.
    std::ofstream(skins / "splash.skin", std::ios::trunc) << "not a skin";
    auto broken = start("");
    EXPECT_EQ(exit_line(*broken), "exit code 1");
    text = log();
    lines = lines_of(text);
    ASSERT_FALSE(lines.empty()) << text;
    EXPECT_EQ(lines.back(), "WinMain: NodeNotFoundInSkin FormSplash") << text;
}

TEST_F(ProgramTest, TheAlertShowsOverTheDimmedDesktopAndViewOpensTheChat)
{
    // Exact pictures with the log off: its frame-time overlay would cover a corner.
    log_off();
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--last", "Smirnova", "--mobile", "+7 912 345-67-89" }).code, 0);
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--time", "1699999000000", "--text",
                  "Are we still on for tonight? :-) The table is at http://example.com" }).code, 0);
    auto run = start("message");
    EXPECT_EQ(screen_matches("program_alert_desktop"), "");
    ASSERT_EQ(tool({ "tap", std::to_string(view_x), std::to_string(buttons_y) }).code, 0);
    // Resting longer than the splash's half second: the chat, after the start step.
    EXPECT_EQ(screen_matches("program_chat", 1200), "");
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ProgramTest, InFrontADeliveryOnlyListsItAndMinimisedItAlertsOverTheDesktop)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", "+7 912 345-67-89" }).code, 0);
    auto run = start("");
    ASSERT_TRUE(wait_for("start time2:")) << log();

    // In front: no alert, the message waits unread in its chat's row.
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "while in front" }).code, 0);
    ASSERT_TRUE(wait_for("show_alert: программа вверху и это не алерт, ничего не делаем\n")) << log();
    EXPECT_EQ(log().find("form_alert message:"), std::string::npos) << log();
    EXPECT_NE(messages_with("while in front").find("\tunread\t"), std::string::npos) << tool({ "messages" }).out;
    EXPECT_EQ(tool({ "reg", "get", settings_key, "Unread" }).out, "1\n");

    // Minimised: the alert comes up in front; a second delivery refills the one that shows.
    tap(menu_x, menu_y);
    tap(minimize_x, four_buttons_y);
    EXPECT_EQ(main_window_line().find(" front"), std::string::npos) << main_window_line();
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "first minimised" }).code, 0);
    ASSERT_TRUE(wait_for("form_alert message:first minimised\n")) << log();
    EXPECT_EQ(screens_before_alert("first minimised"), "1");
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "second minimised" }).code, 0);
    ASSERT_TRUE(wait_for("form_alert message:second minimised\n")) << log();
    EXPECT_EQ(screens_before_alert("second minimised"), "2") << "the alert shown once, over the list";
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();

    // The Home key under the alert closes it: the next alert is again the only screen over the list.
    ASSERT_EQ(tool({ "desktop" }).code, 0);
    EXPECT_EQ(main_window_line().find(" front"), std::string::npos) << main_window_line();
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "after home" }).code, 0);
    ASSERT_TRUE(wait_for("form_alert message:after home\n")) << log();
    EXPECT_EQ(screens_before_alert("after home"), "1") << "the alert closed on the desktop stayed";

    // View opens the chat, which reads all of its messages.
    tap(view_x, buttons_y);
    ASSERT_TRUE(wait_for("view_action:open:+79123456789\n")) << log();
    for (std::string const text : { "while in front", "first minimised", "second minimised", "after home" })
        EXPECT_TRUE(wait_for_message(text, "\tread\t")) << text << "\n" << tool({ "messages" }).out;
    EXPECT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();

    // Back to the list and Exit from its menu: the program ends and leaves no window.
    tap(back_x, back_y);
    tap(menu_x, menu_y);
    ASSERT_EQ(tool({ "tap", std::to_string(exit_x), std::to_string(four_buttons_y) }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
    EXPECT_FALSE(running()) << tool({ "windows" }).out;
}

TEST_F(ProgramTest, SendersOfTenThousandCharactersGetTheirAlerts)
{
    struct Case {
        std::string option, sender;
    } const cases[] = { { "--from", std::string(10000, '7') }, { "--name", std::string(10000, 'A') } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.option);
        std::filesystem::remove(device.host(u"\\Temp\\Parvela.exe.txt"));
        std::string const text = "long sender " + c.option;
        ASSERT_EQ(tool({ "deliver", c.option, c.sender, "--text", text }).code, 0);
        auto run = start("message");
        ASSERT_TRUE(wait_for("form_alert message:" + text + "\n")) << log().substr(0, 2000);
        tap(cancel_x, buttons_y);
        EXPECT_EQ(exit_line(*run), "exit code 0");
        EXPECT_NE(messages_with(text).find("\tread\t"), std::string::npos);
    }
}

TEST_F(ProgramTest, UninstallLeavesNothingOfTheProgramAndADeliveryStartsNothing)
{
    std::string const inbox_settings = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings";
    std::filesystem::path const folder = device.host(u"\\Program Files\\Quor\\Parvela");
    std::filesystem::path const shortcut = device.host(u"\\Windows\\Start Menu\\Programs\\Parvela.lnk");
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "before the uninstall" }).code, 0);
    auto run = start("");
    ASSERT_TRUE(wait_for("start time2:")) << log();
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
    // What the run left, so that its going below means something.
    ASSERT_EQ(tool({ "reg", "get", settings_key, "Unread" }).out, "1\n");
    ASSERT_EQ(tool({ "reg", "get", inbox_settings, "SMSNoSentMsg" }).code, 0);
    ASSERT_TRUE(std::filesystem::exists(folder / "cache"));
    ASSERT_TRUE(std::filesystem::exists(shortcut));

    auto const removed = tool({ "uninstall" });
    ASSERT_EQ(removed.code, 0) << removed.err;
    EXPECT_FALSE(std::filesystem::exists(folder)) << "files or the cache stayed";
    EXPECT_FALSE(std::filesystem::exists(shortcut));
    EXPECT_EQ(tool({ "reg", "get", settings_key, "Unread" }).code, 1);
    EXPECT_EQ(tool({ "reg", "get", inbox_settings, "SMSNoSentMsg" }).code, 1);
    // The notification went: a new message starts no program and the device names no failed start.
    auto const delivered = tool({ "deliver", "--from", "+79123456789", "--text", "after the uninstall" });
    EXPECT_EQ(delivered.code, 0);
    EXPECT_EQ(delivered.err, "");
    EXPECT_FALSE(running()) << tool({ "windows" }).out;
}

TEST_F(ProgramTest, AboutFromTheMenuOpensItsLinksInTheBrowser)
{
    auto run = start("");
    ASSERT_TRUE(wait_for("start time2:")) << log();
    tap(menu_x, menu_y);
    tap(about_x, four_buttons_y);
    tap(link_x, portal_link_y);
    tap(link_x, quor_link_y);
    EXPECT_EQ(tool({ "launched" }).out, "iexplore.exe\thttp://parvela.example/\niexplore.exe\thttp://quor.example/\n");
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

} // namespace
