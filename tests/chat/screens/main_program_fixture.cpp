/*
 * Runs the installed program through the command-line tool and reads back what it did from the
 * tool's output, the log and the last frame. launch keeps the waiting tool process in program;
 * wait_for_exit reads the exit code from that same process and sets ended, which tells the
 * destructor that nothing is left to stop. Most actions go through tool, and the waits poll until
 * a state shows or the tries run out.
 */
#include "main_program_fixture.h"
#include "program_under_test.h"

#include <device/window_control.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace test {

namespace {

std::string quoted_program() { return "\"" + program_path() + "\""; }

// The code of the "exit code N" line `device launch --wait` prints, or -1 when there is none.
int exit_code_in(std::string const& said)
{
    // The 10 skips the length of "exit code ". atoi stops at the first character that is not a
    // digit, so "exit code 3" and a line break give 3.
    std::size_t const at = said.find("exit code ");
    return at == std::string::npos ? -1 : std::atoi(said.c_str() + at + 10);
}

} // namespace

// A fatal assertion cannot be used in a constructor, so a failed install is recorded and the test
// goes on.
MainProgramTest::MainProgramTest() { EXPECT_TRUE(install_program(device)); }

MainProgramTest::~MainProgramTest()
{
    if (!program || ended)
        return;
    // A program that cannot be closed (it never came up, or hangs) goes with its watcher.
    if (tool({ "close" }) == 0)
        program->wait();
    else
        program->kill();
}

void MainProgramTest::launch()
{
    program = std::make_unique<ToolProcess>(device.root(), std::vector<std::string> { "launch", "--wait", quoted_program() });
    std::string line;
    ASSERT_TRUE(program->read_line(line)) << "no start";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    ASSERT_EQ(line.rfind("started ", 0), 0u) << line;
    ASSERT_TRUE(wait_until_started(device)) << program_log_text(device);
}

int MainProgramTest::start_again()
{
    std::string said;
    EXPECT_EQ(tool({ "launch", "--wait", quoted_program() }, &said), 0) << said;
    return exit_code_in(said);
}

int MainProgramTest::wait_for_exit()
{
    std::string line;
    // When no line comes in time ended stays false, so the destructor still closes or kills the
    // program.
    if (!program || !program->read_line(line, 20000))
        return -1;
    ended = true;
    program->wait();
    return exit_code_in(line);
}

int MainProgramTest::tool(std::vector<std::string> const& args, std::string* out)
{
    std::string ignored;
    return run_tool(device.root(), args, out ? out : &ignored);
}

std::string MainProgramTest::tool_out(std::vector<std::string> const& args)
{
    std::string out;
    // A failed command marks the test failed without stopping it; the caller still gets whatever
    // was printed.
    EXPECT_EQ(tool(args, &out), 0) << args.front();
    return out;
}

// The test:: is needed: inside the class a plain settle names this member, which takes no
// argument.
void MainProgramTest::settle() { EXPECT_TRUE(test::settle(device)); }

void MainProgramTest::tap(int x, int y)
{
    EXPECT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }), 0);
    settle();
}

void MainProgramTest::type(std::string const& text)
{
    EXPECT_EQ(tool({ "type", text }), 0);
    lower_input_panel();
}

void MainProgramTest::lower_input_panel() { EXPECT_EQ(tool({ "sip", "down" }), 0); }

bool MainProgramTest::wait_for_lines(std::string const& text, std::size_t count, int tries)
{
    // 500 tries with 20 ms between them wait at least 10 seconds, plus the time the tool takes; 25
    // tries wait at least half a second.
    for (int i = 0; i < tries; ++i) {
        if (lines_with(text, "").size() >= count)
            return true;
        usleep(20000);
    }
    return false;
}

void MainProgramTest::tap_edit(int x, int y)
{
    EXPECT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }), 0);
}

std::vector<std::string> MainProgramTest::lines_with(std::string const& text, std::string const& folder)
{
    std::istringstream lines(folder.empty() ? tool_out({ "messages" }) : tool_out({ "messages", "--folder", folder }));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

std::string MainProgramTest::registry(std::string const& value)
{
    // The tool's line break is kept, so expected values end in one, as in "1\n".
    return tool_out({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", value });
}

void MainProgramTest::screenshot(std::string const& name)
{
    std::string const path = device.root() + "/" + name + ".png";
    EXPECT_EQ(tool({ "screenshot", path }), 0);
    // The copy is made only when the variable names a folder. Overwriting lets a second run
    // replace the pictures of the first, where copy_file would otherwise throw.
    if (char const* keep = std::getenv("CHAT_TEST_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
            std::filesystem::copy_options::overwrite_existing);
}

// Logged at the end of every update that brought messages into the chats.
int MainProgramTest::chat_updates() const { return log_count(device, " modify chats time:"); }

// The count is a total over the whole log. Read chat_updates() before the delivery and wait for
// one more; read afterwards, it may already include the update.
bool MainProgramTest::wait_for_chat_updates(int count) { return wait_for_log(device, " modify chats time:", count); }

std::string MainProgramTest::main_window_line()
{
    std::string const out = tool_out({ "windows" });
    std::size_t const at = out.find("DravellClass_Parvela");
    // On a last line without a line break find gives npos, and substr then stops at the end of the
    // text.
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

bool MainProgramTest::wait_until_visible(bool visible)
{
    for (int i = 0; i < 500; ++i) {
        // The three words must stand together, so a window shown but not yet active keeps the loop
        // waiting. With no window the line is empty and matches neither state.
        if (main_window_line().find(visible ? " visible front active" : " hidden ") != std::string::npos)
            return true;
        usleep(20000);
    }
    return false;
}

bool MainProgramTest::row_shown(int i)
{
    // The icon's middle: 19 points from the row's left, 16 from its top, at two pixels a point.
    device::ScreenFrame const frame = device::last_presented_frame();
    int const x = 38;
    // first_row_y is a row's middle, so half a row is taken off to reach its top. Row 0 gives 94 -
    // 46 + 32 = 80, row 1 gives 172.
    int const y = first_row_y - row_height / 2 + row_height * i + 32;
    // The point holds only for a frame 480 wide. A row below the frame counts as not shown: row 7
    // gives 724, past a height of 640.
    if (frame.width != 480 || y >= frame.height)
        return false;
    return frame.pixels[std::size_t(y * frame.width + x)] != 0xFFFF;
}

} // namespace test
