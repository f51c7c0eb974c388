// The installed Parvela.exe on a phone of its own, driven through the device tool as a user and
// the system drive it: the start with its timing lines, hand-overs, first commands and their
// letter-case variants, the background start for a new SMS with its alert, and the ends a skin
// exception gives. The fixed font and a frozen wall clock keep the layout exact.
#include "support/test_device.h"

#include <device/control.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string const program = "\"\\Program Files\\Quor\\Parvela\\Parvela.exe\"";
std::string const settings_key = "HKEY_CURRENT_USER\\Software\\Quor\\Parvela";
// Where the alert's buttons lie on the 480 x 640 screen.
constexpr int view_x = 146, cancel_x = 330, buttons_y = 434;
// The main screen's Menu soft key, the row of four buttons in its menu, the chat's Back button.
constexpr int menu_x = 400, menu_y = 610, about_x = 80, minimize_x = 292, exit_x = 395, four_buttons_y = 190;
constexpr int back_x = 40, back_y = 24;
// The About screen's two links.
constexpr int link_x = 240, portal_link_y = 268, quor_link_y = 385;

class ProgramTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_config("fonts", "fixed");
        device::set_config("clock", "1700000000000");
        ASSERT_EQ(tool({ "install", "--from", PARVELA_INSTALL_DIR }).code, 0);
        ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "1" }).code, 0);
    }

    void TearDown() override
    {
        if (running())
            tool({ "close" });
    }

    test::ProgramRun tool(std::vector<std::string> const& args) { return test::run_tool_full(device.root(), args); }

    // Starts the program with the command line in a watcher: "started PID", later "exit code N".
    std::unique_ptr<test::ToolProcess> start(std::string const& command_line)
    {
        auto run = std::make_unique<test::ToolProcess>(device.root(),
            std::vector<std::string> { "launch", "--wait", program + (command_line.empty() ? "" : " " + command_line) });
        std::string line;
        EXPECT_TRUE(run->read_line(line)) << command_line;
        EXPECT_EQ(line.rfind("started ", 0), 0u) << line;
        return run;
    }

    static std::string exit_line(test::ToolProcess& run)
    {
        std::string line;
        return run.read_line(line, 20000) ? line : "no end";
    }

    std::string log() { return tool({ "cat", "\\Temp\\Parvela.exe.txt" }).out; }

    // Waits (on the program, as a user would) until the log holds the text; false after 20 s.
    bool wait_for(std::string const& text)
    {
        for (int i = 0; i < 400; ++i) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits until the main window is in front and the screen rests as in the committed picture
    // (a busy machine may rest on a frame on the way), up to 30 s; PARVELA_UPDATE_PICTURES=1
    // writes the picture instead, after resting rest_ms.
    std::string screen_matches(std::string const& name, int rest_ms = 400)
    {
        for (int i = 0; i < 400 && main_window_line().find(" visible front active") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string const shot = device.root() + "/" + name + ".png";
        std::string const committed = std::string(PARVELA_TEST_SOURCE_DIR) + "/chat/screens/pictures/" + name + ".png";
        char const* update = std::getenv("PARVELA_UPDATE_PICTURES");
        bool const updating = update && std::string(update) == "1";
        std::string difference = "the screen did not settle";
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (tool({ "settle", "--ms", std::to_string(updating ? rest_ms : 400), "--timeout", "20000" }).code != 0
                || tool({ "screenshot", shot }).code != 0)
                continue;
            if (updating) {
                std::filesystem::copy_file(shot, committed, std::filesystem::copy_options::overwrite_existing);
                return "";
            }
            device::ScreenFrame taken, wanted;
            if (!device::read_frame_png(shot, taken) || !device::read_frame_png(committed, wanted))
                return "cannot read " + shot + " or " + committed;
            std::size_t differing = taken.width == wanted.width && taken.height == wanted.height ? 0 : 1;
            for (std::size_t i = 0; differing == 0 && i < taken.pixels.size(); ++i)
                differing += taken.pixels[i] != wanted.pixels[i];
            if (differing == 0)
                return "";
            difference = "the screen differs from " + committed + " (see " + shot + ")";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return difference;
    }

    // The log's lines; the position of the first that matches the expression whole, or -1. (Line
    // by line: an expression over the whole log recurses once per character.)
    static std::vector<std::string> lines_of(std::string const& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    static long line_matching(std::vector<std::string> const& lines, std::string const& expression)
    {
        std::regex const pattern(expression);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (std::regex_match(lines[i], pattern))
                return long(i);
        }
        return -1;
    }

    // The "show_alert form count:" line logged for the alert of the text: how many screens were up.
    std::string screens_before_alert(std::string const& text)
    {
        auto const lines = lines_of(log());
        long at = line_matching(lines, "form_alert message:" + text);
        while (--at >= 0 && lines[at].rfind("show_alert form count:", 0) != 0) { }
        return at < 0 ? "no alert" : lines[at].substr(lines[at].find(':') + 1);
    }
    void tap(int x, int y)
    {
        ASSERT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }).code, 0);
        tool({ "settle", "--ms", "300", "--timeout", "20000" });
    }
    std::string messages_with(std::string const& text)
    {
        std::string const out = tool({ "messages" }).out;
        auto const at = out.find(text);
        if (at == std::string::npos)
            return "";
        auto const begin = out.rfind('\n', at);
        return out.substr(begin == std::string::npos ? 0 : begin + 1, out.find('\n', at) - (begin == std::string::npos ? 0 : begin + 1));
    }
    // Waits until the message's line of `device messages` holds the word, up to 20 s.
    bool wait_for_message(std::string const& text, std::string const& word)
    {
        for (int i = 0; i < 400; ++i) {
            if (messages_with(text).find(word) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool running() { return tool({ "windows" }).out.find("DravellClass_Parvela") != std::string::npos; }
    std::string main_window_line()
    {
        std::string const out = tool({ "windows" }).out;
        auto at = out.find("DravellClass_Parvela");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }
};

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
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "0" }).code, 0);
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
