/*
 * Runs the installed program from outside: each action and each look is a run of the device tool
 * against this test's own device root. SetUp installs the program and turns its log on, start
 * launches it under a watcher process, and exit_line later reads that watcher's next line. Since
 * the program works in its own time, the waiting methods poll the log, the messages or the screen
 * until a state appears or the tries run out.
 */
#include "program_fixture.h"
#include "program_under_test.h"

#include <device/control.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

namespace program_test {

// The inner quotes keep the path with its space one argument; start appends the program's own
// arguments after the closing quote.
std::string const program = "\"\\Program Files\\Quor\\Parvela\\Parvela.exe\"";
std::string const settings_key = "HKEY_CURRENT_USER\\Software\\Quor\\Parvela";

void ProgramTest::SetUp()
{
    device::set_config("fonts", "fixed");
    device::set_config("clock", "1700000000000");
    ASSERT_EQ(tool({ "install", "--from", PARVELA_INSTALL_DIR }).code, 0);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "1" }).code, 0);
}

void ProgramTest::TearDown()
{
    if (running())
        tool({ "close" });
}

test::ProgramRun ProgramTest::tool(std::vector<std::string> const& args)
{
    return test::run_tool_full(device.root(), args);
}

void ProgramTest::log_off()
{
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "0" }).code, 0);
}

std::unique_ptr<test::ToolProcess> ProgramTest::start(std::string const& command_line)
{
    // The watcher prints its lines in order, so the "started" line must be consumed here for
    // exit_line to get the exit code.
    auto run = std::make_unique<test::ToolProcess>(device.root(),
        std::vector<std::string> { "launch", "--wait", program + (command_line.empty() ? "" : " " + command_line) });
    std::string line;
    EXPECT_TRUE(run->read_line(line)) << command_line;
    EXPECT_EQ(line.rfind("started ", 0), 0u) << line;
    return run;
}

std::string ProgramTest::exit_line(test::ToolProcess& run)
{
    std::string line;
    return run.read_line(line, 20000) ? line : "no end";
}

std::string ProgramTest::log()
{
    return tool({ "cat", "\\Temp\\Parvela.exe.txt" }).out;
}

bool ProgramTest::wait_for(std::string const& text)
{
    // 400 looks with 50 ms between them make 20 s, plus the time the tool runs take.
    for (int i = 0; i < 400; ++i) {
        if (log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string ProgramTest::screen_matches(std::string const& name, int rest_ms)
{
    // Running out of tries here is no failure in itself; the comparison below decides.
    for (int i = 0; i < 400 && main_window_line().find(" visible front active") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string const shot = device.root() + "/" + name + ".png";
    std::string const committed = std::string(PARVELA_TEST_SOURCE_DIR) + "/chat/screens/pictures/" + name + ".png";
    char const* update = std::getenv("PARVELA_UPDATE_PICTURES");
    bool const updating = update && std::string(update) == "1";
    std::string difference = "the screen did not settle";
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline is checked only between rounds, so a settle begun just before it can overrun
    // the 30 s. A failed settle or screenshot starts another round and leaves the last difference
    // to be reported.
    while (std::chrono::steady_clock::now() < deadline) {
        if (tool({ "settle", "--ms", std::to_string(updating ? rest_ms : 400), "--timeout", "20000" }).code != 0
            || tool({ "screenshot", shot }).code != 0)
            continue;
        // Updating overwrites the committed picture and reports a match without comparing
        // anything.
        if (updating) {
            std::filesystem::copy_file(shot, committed, std::filesystem::copy_options::overwrite_existing);
            return "";
        }
        device::ScreenFrame taken, wanted;
        if (!device::read_frame_png(shot, taken) || !device::read_frame_png(committed, wanted))
            return "cannot read " + shot + " or " + committed;
        // A difference in size counts as one differing pixel, which skips the loop and keeps the
        // index within both pictures; otherwise the loop ends at the first pixel that differs.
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

std::vector<std::string> ProgramTest::lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ended by a newline counts as a line: "a\nb" gives just "a", so a log line still
    // being written is left out.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

long ProgramTest::line_matching(std::vector<std::string> const& lines, std::string const& expression)
{
    std::regex const pattern(expression);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::regex_match(lines[i], pattern))
            return long(i);
    }
    return -1;
}

std::string ProgramTest::screens_before_alert(std::string const& text)
{
    auto const lines = lines_of(log());
    // The text becomes part of a regular expression, so its special characters need escaping by
    // the caller.
    long at = line_matching(lines, "form_alert message:" + text);
    // Walks back from the alert to the nearest count line before it. With no alert, -1 drops to -2
    // and the loop ends at once.
    while (--at >= 0 && lines[at].rfind("show_alert form count:", 0) != 0) { }
    return at < 0 ? "no alert" : lines[at].substr(lines[at].find(':') + 1);
}

void ProgramTest::tap(int x, int y)
{
    ASSERT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }).code, 0);
    test::settle(device);
}

std::string ProgramTest::messages_with(std::string const& text)
{
    std::string const out = tool({ "messages" }).out;
    auto const at = out.find(text);
    if (at == std::string::npos)
        return "";
    auto const begin = out.rfind('\n', at);
    // For "b x" in "a\nb x\nc", a find of "x" gives begin 1, so 3 characters are taken from
    // position 2. A last line without a newline runs to the end, as substr clamps the length.
    return out.substr(begin == std::string::npos ? 0 : begin + 1, out.find('\n', at) - (begin == std::string::npos ? 0 : begin + 1));
}

bool ProgramTest::wait_for_message(std::string const& text, std::string const& word)
{
    for (int i = 0; i < 400; ++i) {
        // The line is fetched anew each time because its folder and state change as the message
        // moves; only the first line holding the text is looked at.
        if (messages_with(text).find(word) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ProgramTest::running()
{
    return tool({ "windows" }).out.find("DravellClass_Parvela") != std::string::npos;
}

std::string ProgramTest::main_window_line()
{
    std::string const out = tool({ "windows" }).out;
    auto at = out.find("DravellClass_Parvela");
    // The result begins at the class name, not at the start of the line, so anything listed before
    // it is cut off.
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

} // namespace program_test
