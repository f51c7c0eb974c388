// The controls test program (tests/programs/controls_test_app.cpp) started by `device launch` on
// the phone's default screen (480 x 640 at 192 dpi: skins doubled), its 1,000-row list flung with
// `device drag`, stopped dead with `--hold`, and chosen from with `device tap` or with the keyboard
// highlight (`device key`); adapters that reset or delete the list when a row is chosen.
#include "controls_program.h"

#include <device/window.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

// At dpi class 1: the title bar is 48 pixels high, every row 60.
constexpr int list_top = 48;
constexpr int row_height = 60;

class ControlsProgramTest : public controls_program::ControlsProgramFixture {
protected:
    static std::string tap_y(int row) { return std::to_string(list_top + row_height * row + row_height / 2); }
};

TEST_F(ControlsProgramTest, TheListFlingsStopsDeadUnderAHeldPenAndChoosesATappedRow)
{
    launch();
    std::size_t line = 0;
    ASSERT_EQ(tool({ "tap", "240", tap_y(2) }), 0);
    wait_for_match("chosen 2", line);
    wait_for_match("up 0", line);
    screenshot("controls-1-start");

    // 400 pixels up in 60 ms: far faster than the limit, so that moves a loaded machine sends or
    // handles late still give the limit.
    ASSERT_EQ(tool({ "drag", "240", "560", "240", "160", "60", "--steps", "6" }), 0);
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
