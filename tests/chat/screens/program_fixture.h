// The installed Parvela.exe on a phone of its own with the fixed font and a frozen wall clock,
// driven through the device tool as a user and the system drive it, and seen through its log,
// the phone's messages and windows, and the screen compared with committed pictures.
#pragma once

#include "support/test_device.h"

#include <memory>
#include <string>
#include <vector>

namespace program_test {

// The program's command line as `device launch` takes it.
extern std::string const program;
extern std::string const settings_key;
// Where the alert's buttons lie on the 480 x 640 screen.
constexpr int view_x = 146, cancel_x = 330, buttons_y = 434;
// The main screen's Menu soft key, the row of four buttons in its menu, the chat's Back button.
constexpr int menu_x = 400, menu_y = 610, about_x = 80, minimize_x = 292, exit_x = 395, four_buttons_y = 190;
constexpr int back_x = 40, back_y = 24;
// The About screen's two links.
constexpr int link_x = 240, portal_link_y = 268, quor_link_y = 385;

class ProgramTest : public test::DeviceTest {
protected:
    // Installs the build's install folder with the log on.
    void SetUp() override;
    void TearDown() override;

    test::ProgramRun tool(std::vector<std::string> const& args);
    // Turns the log off, for exact pictures: its frame-time overlay covers a corner of each frame.
    void log_off();

    // Starts the program with the command line in a watcher: "started PID", later "exit code N".
    std::unique_ptr<test::ToolProcess> start(std::string const& command_line);
    static std::string exit_line(test::ToolProcess& run);

    std::string log();
    // Waits (on the program, as a user would) until the log holds the text; false after 20 s.
    bool wait_for(std::string const& text);

    // Waits until the main window is in front and the screen rests as in the committed picture
    // (a busy machine may rest on a frame on the way), up to 30 s; PARVELA_UPDATE_PICTURES=1
    // writes the picture instead, after resting rest_ms. Empty when it matched.
    std::string screen_matches(std::string const& name, int rest_ms = 400);

    // The log's lines; the position of the first that matches the expression whole, or -1. (Line
    // by line: an expression over the whole log recurses once per character.)
    static std::vector<std::string> lines_of(std::string const& text);
    static long line_matching(std::vector<std::string> const& lines, std::string const& expression);

    // The "show_alert form count:" line logged for the alert of the text: how many screens were up.
    std::string screens_before_alert(std::string const& text);
    // A tap, then the screen settles.
    void tap(int x, int y);
    // The line of `device messages` that holds the text, or empty.
    std::string messages_with(std::string const& text);
    // Waits until the message's line of `device messages` holds the word, up to 20 s.
    bool wait_for_message(std::string const& text, std::string const& word);

    bool running();
    // The main window's line of `device windows`, or empty.
    std::string main_window_line();
};

} // namespace program_test
