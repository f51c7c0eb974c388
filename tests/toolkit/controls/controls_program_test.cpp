// The controls test program (tests/programs/controls_test_app.cpp) started by `device launch` on
// the phone's default screen (480 x 640 at 192 dpi: skins doubled), its 1,000-row list flung with
// `device drag`, stopped dead with `--hold`, and chosen from with `device tap` or with the keyboard
// highlight (`device key`); adapters that reset or delete the list when a row is chosen.
#include "support/test_device.h"

#include <device/window.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// At dpi class 1: the title bar is 48 pixels high, every row 60.
constexpr int list_top = 48;
constexpr int row_height = 60;

class ControlsProgramTest : public test::DeviceTest {
protected:
    ControlsProgramTest()
    {
        events = device.root() + "/events.txt";
        setenv("CONTROLS_TEST_EVENTS", events.c_str(), 1);
        setenv("CONTROLS_TEST_SKIN", "\\Skins\\controls_skin.skin", 1);
        std::filesystem::create_directories(device.host(u"\\Windows"));
        std::filesystem::create_directories(device.host(u"\\Skins"));
        for (auto const& entry : std::filesystem::directory_iterator(PARVELA_CONTROLS_SKIN_DIR)) {
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), device.host(u"\\Skins") + "/" + entry.path().filename().string());
        }
        std::filesystem::create_symlink(PARVELA_CONTROLS_TEST_APP, device.host(u"\\Windows\\controlstest.exe"));
    }
    ~ControlsProgramTest() override
    {
        if (HWND window = FindWindowW(u"DravellClass_ControlsTest", nullptr))
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (launched)
            wait_for("quit");
        for (char const* name : { "CONTROLS_TEST_EVENTS", "CONTROLS_TEST_SKIN", "CONTROLS_TEST_CHOOSE" })
            unsetenv(name);
    }

    int tool(std::vector<std::string> const& args)
    {
        std::string out;
        return test::run_tool(device.root(), args, &out);
    }
    bool wait_for(std::string const& line, int tries = 1000) { return test::wait_for_line(events, line, tries); }
    // The first line from the `from`-th on that matches the pattern, waited for; its groups.
    std::smatch wait_for_match(std::string const& pattern, std::size_t& from)
    {
        std::regex const wanted(pattern);
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(events);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            for (std::size_t k = from; k < lines.size(); ++k) {
                m_matched = lines[k];
                std::smatch match;
                if (std::regex_match(m_matched, match, wanted)) {
                    from = k + 1;
                    return match;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no line " << pattern;
        return {};
    }
    void screenshot(std::string const& name)
    {
        std::string const path = device.root() + "/" + name + ".png";
        EXPECT_EQ(tool({ "screenshot", path }), 0);
        if (char const* keep = std::getenv("CONTROLS_TEST_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                std::filesystem::copy_options::overwrite_existing);
    }
    void launch()
    {
        launched = true;
        ASSERT_EQ(tool({ "launch", "\\Windows\\controlstest.exe" }), 0);
        ASSERT_TRUE(wait_for("ready"));
    }
    static std::string tap_y(int row) { return std::to_string(list_top + row_height * row + row_height / 2); }

    std::string events;
    bool launched = false;

private:
    std::string m_matched; // the line the last match's groups point into
};

TEST_F(ControlsProgramTest, TheListFlingsStopsDeadUnderAHeldPenAndChoosesATappedRow)
{
    launch();
    std::size_t line = 0;
    ASSERT_EQ(tool({ "tap", "240", tap_y(2) }), 0);
    wait_for_match("chosen 2", line);
    wait_for_match("up 0", line);
    screenshot("controls-1-start");

    // 400 pixels up in 150 ms: faster than the limit.
    ASSERT_EQ(tool({ "drag", "240", "560", "240", "160", "150", "--steps", "10" }), 0);
    std::smatch up = wait_for_match("up (-?[0-9]+)", line);
    EXPECT_EQ(up.str(1), "-2000");
    wait_for_match("fling -[0-9]+", line);
    screenshot("controls-2-flinging");
    std::smatch rest = wait_for_match("rest ([0-9]+) (-?[0-9]+)", line);
    screenshot("controls-3-at-rest");
    int const top = std::stoi(rest.str(1));
    int const position = std::stoi(rest.str(2));
    EXPECT_GT(top, 20) << "a fling at 2,000 px/s carries the list far past the rows it was dragged over";
    EXPECT_LT(top, 1000);

    // The row under a tap at rest: the first row sits at the scroll position below the title bar.
    int const tapped_y = list_top + row_height * 3 + 10;
    int const expected = top + (tapped_y - list_top - position) / row_height;
    ASSERT_EQ(tool({ "tap", "240", std::to_string(tapped_y) }), 0);
    wait_for_match("chosen " + std::to_string(expected), line);
    wait_for_match("up 0", line);

    // The pen rests 300 ms at the end before it lifts: no fling.
    ASSERT_EQ(tool({ "drag", "240", "500", "240", "300", "100", "--steps", "5", "--hold", "300" }), 0);
    up = wait_for_match("up (-?[0-9]+)", line);
    EXPECT_EQ(up.str(1), "0");
    screenshot("controls-4-held");
}

TEST_F(ControlsProgramTest, DownGlidesTheHighlightRowByRowAndEnterChoosesItsRow)
{
    launch();
    std::size_t line = 0;
    // The first Down puts the bar on row 0 and glides it to row 1; the second on to row 2.
    ASSERT_EQ(tool({ "key", "Down" }), 0);
    wait_for_match("highlight 1", line);
    ASSERT_EQ(tool({ "key", "Down" }), 0);
    wait_for_match("highlight 2", line);
    screenshot("controls-5-highlight");
    ASSERT_EQ(tool({ "key", "Enter" }), 0);
    wait_for_match("chosen 2", line);
}

TEST_F(ControlsProgramTest, TheDragsOptionsAreChecked)
{
    for (std::vector<std::string> const& bad : std::vector<std::vector<std::string>> {
             { "--steps", "0" }, { "--steps", "10001" }, { "--steps" }, { "--hold", "-1" }, { "--hold", "60001" },
             { "--hold", "soon" }, { "--steady" } }) {
        std::vector<std::string> args { "drag", "10", "10", "20", "20", "100" };
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(tool(args), 2) << bad.front();
    }
    // Without a program window a good drag fails for that reason alone.
    EXPECT_EQ(tool({ "drag", "10", "10", "20", "20", "100", "--hold", "0", "--steps", "3" }), 1);
}

TEST_F(ControlsProgramTest, AnAdapterMayResetOrDeleteTheListWhenARowIsChosen)
{
    for (char const* mode : { "reset", "delete" }) {
        setenv("CONTROLS_TEST_CHOOSE", mode, 1);
        std::filesystem::remove(events);
        launch();
        ASSERT_EQ(tool({ "tap", "240", tap_y(1) }), 0);
        EXPECT_TRUE(wait_for("chosen 1")) << mode;
        EXPECT_TRUE(wait_for(std::string("list ") + (mode == std::string("reset") ? "reset" : "deleted"))) << mode;
        // The program goes on: another tap, then a clean end.
        ASSERT_EQ(tool({ "tap", "240", tap_y(3) }), 0);
        EXPECT_TRUE(wait_for(mode == std::string("reset") ? "chosen 3" : "up none")) << mode;
        HWND window = FindWindowW(u"DravellClass_ControlsTest", nullptr);
        ASSERT_NE(window, nullptr);
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(wait_for("quit")) << mode;
    }
}

} // namespace
