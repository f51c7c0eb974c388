#include "main_program_fixture.h"
#include "program_under_test.h"

#include <device/window_control.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

MainProgramTest::MainProgramTest()
{
    events = device.root() + "/events.txt";
    EXPECT_TRUE(install_program(device));
}

MainProgramTest::~MainProgramTest()
{
    if (host) {
        tool({ "close" });
        host->wait();
    }
}

void MainProgramTest::launch()
{
    host = std::make_unique<ToolProcess>(device.root(),
        std::vector<std::string> { device_tool(), "launch", "\"" + program_path() + "\"" },
        std::vector<std::string> { "CHAT_TEST_EVENTS=" + events });
    ASSERT_TRUE(wait_for_line(events, "ready"));
    settle();
}

int MainProgramTest::start_again()
{
    ToolProcess second(device.root(), { device_tool(), "launch", "\"" + program_path() + "\"" },
        { "CHAT_TEST_EVENTS=" + events });
    return second.wait();
}

int MainProgramTest::tool(std::vector<std::string> const& args, std::string* out)
{
    std::string ignored;
    return run_tool(device.root(), args, out ? out : &ignored);
}

std::string MainProgramTest::tool_out(std::vector<std::string> const& args)
{
    std::string out;
    EXPECT_EQ(tool(args, &out), 0) << args.front();
    return out;
}

void MainProgramTest::settle() { EXPECT_EQ(tool({ "settle" }), 0); }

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
    return tool_out({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", value });
}

void MainProgramTest::screenshot(std::string const& name)
{
    std::string const path = device.root() + "/" + name + ".png";
    EXPECT_EQ(tool({ "screenshot", path }), 0);
    if (char const* keep = std::getenv("CHAT_TEST_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
            std::filesystem::copy_options::overwrite_existing);
}

bool MainProgramTest::wait_for_focus_text(std::string const& text)
{
    for (int i = 0; i < 500; ++i) {
        std::string focus;
        if (tool({ "focus" }, &focus) == 0 && focus.find("\ntext " + text + "\n") != std::string::npos)
            return true;
        usleep(20000);
    }
    return false;
}

int MainProgramTest::event_count(std::string const& line) const
{
    std::ifstream in(events);
    int count = 0;
    for (std::string got; std::getline(in, got);)
        count += got == line;
    return count;
}

bool MainProgramTest::wait_for_event(std::string const& line, int count)
{
    for (int i = 0; i < 1000; ++i) {
        if (event_count(line) >= count)
            return true;
        usleep(10000);
    }
    return false;
}

bool MainProgramTest::row_shown(int i)
{
    // The icon's middle: 19 points from the row's left, 16 from its top, at two pixels a point.
    device::ScreenFrame const frame = device::last_presented_frame();
    int const x = 38;
    int const y = first_row_y - row_height / 2 + row_height * i + 32;
    if (frame.width != 480 || y >= frame.height)
        return false;
    return frame.pixels[std::size_t(y * frame.width + x)] != 0xFFFF;
}

} // namespace test
