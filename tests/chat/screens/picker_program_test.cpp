// The contact picker in the installed program on a phone of 240 x 320 at 96 dpi (skin points are
// screen points): the chat menu's Recipients, the filter typed, rows tapped, the recipients line,
// and the ruler dragged. The program's log tells what the picker did.
#include "program_under_test.h"
#include "support/test_device.h"

#include <device/window_control.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

class PickerProgramTest : public test::DeviceTest {
protected:
    PickerProgramTest()
    {
        std::string const config_path = device.root() + "/system/device.conf";
        std::ifstream in(config_path);
        std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (auto const& [from, to] : { std::pair<std::string, std::string> { "screen_width=480", "screen_width=240" },
                 { "screen_height=640", "screen_height=320" }, { "dpi=192", "dpi=96" } }) {
            std::size_t const at = config.find(from);
            if (at != std::string::npos)
                config.replace(at, from.size(), to);
        }
        std::ofstream(config_path) << config;
        EXPECT_TRUE(test::install_program(device));
    }
    ~PickerProgramTest() override
    {
        if (launched)
            tool({ "close" });
    }

    int tool(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        std::string ignored;
        return test::run_tool(device.root(), args, out ? out : &ignored);
    }
    void contact(std::string const& first, std::string const& mobile)
    {
        ASSERT_EQ(tool({ "contacts", "add", "--first", first, "--mobile", mobile }), 0);
    }
    void launch(std::string const& number)
    {
        launched = true;
        ASSERT_GE(test::launch_program(device, { "open:" + number }), 0);
        ASSERT_TRUE(test::wait_until_started(device)) << log();
    }
    // The program's log so far.
    std::string log() const { return test::program_log_text(device); }
    // Whether the log comes to hold the text after the place `from` (moved past it) within
    // `tries` looks 10 ms apart.
    bool log_holds(std::string const& text, std::size_t& from, int tries)
    {
        for (int i = 0; i < tries; ++i) {
            std::size_t const at = log().find(text, from);
            if (at != std::string::npos) {
                from = at + text.size();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits until the log holds the text after the place `from` (moved past it).
    bool wait_log(std::string const& text, std::size_t& from)
    {
        if (log_holds(text, from, 1000))
            return true;
        std::string const rest = log().substr(from);
        ADD_FAILURE() << "no log line " << text << "; the log's end:\n" << rest.substr(rest.size() > 1500 ? rest.size() - 1500 : 0);
        return false;
    }
    void tap(int x, int y) { ASSERT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }), 0); }
    void screenshot(std::string const& name)
    {
        std::string const path = device.root() + "/" + name + ".png";
        EXPECT_EQ(tool({ "screenshot", path }), 0);
        if (char const* keep = std::getenv("PICKER_TEST_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png", std::filesystem::copy_options::overwrite_existing);
    }
    // The program started on the chat of +79120000001, which has one message, and the first item of
    // its menu chosen: the picker of its recipients.
    void open_recipients(std::size_t& read)
    {
        ASSERT_EQ(tool({ "deliver", "--from", "+79120000001", "--text", "Hi" }), 0);
        ASSERT_NO_FATAL_FAILURE(launch("+79120000001"));
        tap(220, 12);
        ASSERT_TRUE(wait_for_dimmed_screen()) << "no menu came";
        // Its first row; a tap that came while the menu still moved in is made again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            tap(120, 64);
            if (log_holds("FormMain::open_contacts_chooser multiple:true", read, 300))
                return;
        }
        ADD_FAILURE() << "the menu's first row did not open the picker";
    }
    // Waits until a popup shows: the chat's white list beside the menu's card darkened to half.
    bool wait_for_dimmed_screen()
    {
        for (int i = 0; i < 1000; ++i) {
            device::ScreenFrame const frame = device::last_presented_frame();
            if (frame.width == 240 && frame.height == 320 && (frame.pixels[std::size_t(100 * 240 + 2)] >> 11) <= 16)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits until the screen rests (no frame presented for 150 ms): transitions are over.
    void settle() { EXPECT_TRUE(test::wait_for_rest()) << "the screen never rested"; }
    // The centre of the picker's row i.
    static int row_y(int i) { return 56 + 40 * i + 20; }

    bool launched = false;
};

TEST_F(PickerProgramTest, RecipientsChosenFromTheChatMenuShowOnTheChatAndOpenItAgain)
{
    contact("Anna", "+79120000001");
    contact("Andrei", "+79120000002");
    contact("Ivan Antonov", "+79120000003");
    contact("Boris", "+79120000004");
    contact("Diana", "+79120000005");
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Zoe", "--last", "Adams", "--mobile", "+79120000006" }), 0);
    std::size_t read = 0;
    ASSERT_NO_FATAL_FAILURE(open_recipients(read));
    ASSERT_TRUE(wait_log("FormContacts::refresh kept:6", read));
    settle();
    screenshot("picker_open");

    ASSERT_EQ(tool({ "type", "an" }), 0);
    ASSERT_TRUE(wait_log("FormContacts::refresh kept:3", read));
    settle();
    screenshot("picker_filtered");
    // Anna (the chat's own number, first), Andrei, Ivan Antonov.
    tap(120, row_y(1));
    ASSERT_TRUE(wait_log("FormContacts::row_chosen 1 +79120000002", read));
    tap(120, row_y(2));
    ASSERT_TRUE(wait_log("FormContacts::row_chosen 2 +79120000003", read));
    tap(120, row_y(0));
    ASSERT_TRUE(wait_log("FormContacts::row_chosen 0 +79120000001", read));
    settle();
    screenshot("picker_ticked");

    // Closed, the chat's recipients line names them; it opens the picker again with both ticked.
    tap(228, 12);
    settle();
    screenshot("chat_recipients");
    tap(120, 33);
    ASSERT_TRUE(wait_log("FormMain::open_contacts_chooser multiple:true", read));
    ASSERT_TRUE(wait_log("FormContacts::refresh kept:6", read));
    settle();
    screenshot("picker_again");
    tap(228, 12);
    settle();

    // The contacts program's order changes between two openings: "Adams Zoe" becomes "Zoe Adams",
    // the recipients stay ticked and first.
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Kavindo", "Sorting", "--dword", "0" }), 0);
    tap(120, 33);
    ASSERT_TRUE(wait_log("FormMain::open_contacts_chooser multiple:true", read));
    ASSERT_TRUE(wait_log("FormContacts::refresh kept:6", read));
    settle();
    screenshot("picker_sorting");

    // The chat screen's recipients: its own number and the two chosen.
    std::string const chosen = log().substr(0, read);
    for (char const* number : { "+79120000002", "+79120000003" })
        EXPECT_NE(chosen.find(std::string("row_chosen ") + (number[11] == '2' ? "1 " : "2 ") + number), std::string::npos);

    // A message written now goes to all three.
    tap(228, 12);
    settle();
    // Typing opens the native edit box; Send stands at the right of the writing panel above it.
    ASSERT_EQ(tool({ "type", "to all" }), 0);
    ASSERT_TRUE(test::wait_for_focus_text(device, "to all")) << "the text did not reach the chat";
    tap(209, 177);
    ASSERT_TRUE(wait_log("send sms recipients:3 body:to all\n", read));
    ASSERT_TRUE(wait_log("after send", read));
    std::string outbox;
    for (int i = 0; i < 600 && outbox.find("to all") == std::string::npos; ++i) {
        tool({ "messages", "--folder", "outbox" }, &outbox);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (char const* number : { "9120000001", "9120000002", "9120000003" })
        EXPECT_NE(outbox.find(number), std::string::npos) << number << " is not among the recipients:\n" << outbox;
}

TEST_F(PickerProgramTest, DraggingAlongTheRulerReportsEveryLetterInOrderAndShowsTheHint)
{
    std::string const letters = "ABCDEFGHIJKL";
    for (std::size_t i = 0; i < letters.size(); ++i)
        contact(std::string(1, letters[i]) + "name", "+7912000010" + std::to_string(i % 10) + std::to_string(i / 10));
    std::size_t read = 0;
    ASSERT_NO_FATAL_FAILURE(open_recipients(read));
    ASSERT_TRUE(wait_log("FormContacts::refresh kept:13", read));
    settle();

    // Down the whole table (y 60 to 316), resting on the last letter before the lift.
    std::size_t const drag_start = read;
    test::ToolProcess drag(device.root(), { "drag", "230", "58", "230", "319", "600", "--steps", "60", "--hold", "1500" });
    ASSERT_TRUE(drag.started());
    ASSERT_TRUE(wait_log("jump_to_letter L pressed:1", read));
    screenshot("ruler_hint");
    EXPECT_EQ(drag.wait(), 0);
    ASSERT_TRUE(wait_log("jump_to_letter L pressed:0", read));
    settle();
    screenshot("ruler_released");

    std::string const reported = log().substr(drag_start);
    std::regex const line("jump_to_letter (.) pressed:1");
    std::string order;
    for (auto it = std::sregex_iterator(reported.begin(), reported.end(), line); it != std::sregex_iterator(); ++it) {
        char const letter = (*it)[1].str()[0];
        if (order.empty() || order.back() != letter)
            order += letter;
    }
    EXPECT_EQ(order, "+" + letters) << "the chat's own number first, then the names";
}

} // namespace
