// The controls test program's rich text screen on the phone's default screen (480 x 640, dpi class
// 1): a tap on each part of a wrapped link logs the link's whole text; a press on plain text
// ending on the link logs nothing.
#include "support/test_device.h"

#include <foundation/path/path_macros.h>

#include <device/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Prepares a device directory with the skin, the smileys and the program, and passes the program
// its settings through environment variables. The program answers through the lines it writes to
// the events file, which the tests poll.
class RichTextProgram : public test::DeviceTest {
protected:
    RichTextProgram()
    {
        events = device.root() + "/events.txt";
        // The variables have to be set before the test launches the program. They belong to the
        // whole test process, which is why the destructor unsets them again.
        setenv("CONTROLS_TEST_EVENTS", events.c_str(), 1);
        setenv("CONTROLS_TEST_SKIN", "\\Skins\\controls_skin.skin", 1);
        setenv("CONTROLS_TEST_SCREEN", "rich", 1);
        setenv("CONTROLS_TEST_TEXT", "Hi :) the menu is on http://lunch.example.org/today/menu/full :D ok", 1);
        std::filesystem::create_directories(device.host(u"\\Skins"));
        for (auto const& entry : std::filesystem::directory_iterator(PARVELA_CONTROLS_SKIN_DIR)) {
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), device.host(u"\\Skins") + "/" + entry.path().filename().string());
        }
        std::filesystem::create_directories(device.host(u"\\Windows\\smiles"));
        std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", device.host(u"\\Windows\\smiles"),
            std::filesystem::copy_options::recursive);
        std::filesystem::create_symlink(PARVELA_CONTROLS_TEST_APP, device.host(u"\\Windows\\controlstest.exe"));
    }
    // PostMessageW returns without waiting for the window to act, so the destructor waits for the
    // program's "quit" line before the fixture goes away.
    ~RichTextProgram() override
    {
        if (HWND window = FindWindowW(u"DravellClass_ControlsTest", nullptr))
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (launched)
            test::wait_for_line(events, "quit", 1000);
        for (char const* name : { "CONTROLS_TEST_EVENTS", "CONTROLS_TEST_SKIN", "CONTROLS_TEST_SCREEN", "CONTROLS_TEST_TEXT" })
            unsetenv(name);
    }

    // The tool's output is collected and dropped; callers look only at the result, where 0 is
    // success.
    int tool(std::vector<std::string> const& args)
    {
        std::string out;
        return test::run_tool(device.root(), args, &out);
    }

    // Reads the whole file anew on each call. A file that does not exist yet gives an empty list,
    // so polling can start early.
    std::vector<std::string> lines() const
    {
        std::ifstream in(events);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    // How many lines begin with the prefix, once there are at least `wanted` (or it gives up).
    std::size_t wait_for_prefix(std::string const& prefix, std::size_t wanted = 1) const
    {
        std::size_t count = 0;
        // Tries at once, then up to 999 times more with 10 ms between, so it gives up after
        // roughly ten seconds. The count starts afresh on each try because the whole file is read
        // again. On giving up it returns the last count, which the caller compares with what it
        // wanted.
        for (int i = 0; i < 1000 && count < wanted; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            count = 0;
            for (std::string const& line : lines())
                count += line.compare(0, prefix.size(), prefix) == 0;
        }
        return count;
    }

    std::string events;
    bool launched = false;
};

TEST_F(RichTextProgram, ATapOnAnyPartOfAWrappedLinkReportsItsWholeText)
{
    // Set before the launch is checked: a failed ASSERT leaves the test body, and the destructor
    // should still wait for a program that did start.
    launched = true;
    ASSERT_EQ(tool({ "launch", "\\Windows\\controlstest.exe" }), 0);
    ASSERT_TRUE(test::wait_for_line(events, "ready", 1000));
    ASSERT_GE(wait_for_prefix("link at "), 1u);
    std::vector<std::pair<std::string, std::string>> parts;
    // The coordinates stay strings, as they go straight back to the tool as arguments.
    std::regex const at("link at ([0-9]+) ([0-9]+)");
    for (std::string const& line : lines()) {
        std::smatch match;
        if (std::regex_match(line, match, at))
            parts.emplace_back(match.str(1), match.str(2));
    }
    ASSERT_GE(parts.size(), 2u) << "the link wraps";
    std::string const shot = device.root() + "/rich.png";
    EXPECT_EQ(tool({ "screenshot", shot }), 0);
    // Optional: with the variable unset the screenshot stays in the device directory. Overwriting
    // lets a second run use the same target directory.
    if (char const* keep = std::getenv("CONTROLS_TEST_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(shot, std::string(keep) + "/rich-text.png", std::filesystem::copy_options::overwrite_existing);

    std::string const link = "link http://lunch.example.org/today/menu/full";
    std::size_t taps = 0;
    // Each tap raises the expected count by one and waits for its line before the next tap. With
    // two parts the count goes to 1, then 2.
    for (auto const& [x, y] : parts) {
        ASSERT_EQ(tool({ "tap", x, y }), 0);
        ASSERT_EQ(wait_for_prefix(link, ++taps), taps);
    }
    // A drag from the plain text at the start onto the link opens nothing; a tap after it does.
    ASSERT_EQ(tool({ "drag", "40", "70", parts[0].first, parts[0].second, "100", "--steps", "4" }), 0);
    // A line that should not appear cannot be waited for, so this tap supplies one that should.
    // With two parts the count must then be 3; a line from the drag would make it 4.
    ASSERT_EQ(tool({ "tap", parts.back().first, parts.back().second }), 0);
    EXPECT_EQ(wait_for_prefix(link, ++taps), taps);
    std::vector<std::string> const all = lines();
    // Compares whole lines, where the waits above matched only the beginning.
    EXPECT_EQ(std::count(all.begin(), all.end(), link), std::ptrdiff_t(taps)) << "one line for each tap, none for the drag";
}

} // namespace
