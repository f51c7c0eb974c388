// The shell test program (tests/programs/shell_test_app.cpp) started by `device launch` and driven
// with `device tap`, `drag` and `key`, seen through `device screenshot`; once on the headless
// presenter and once in the SDL2 window (SDL's offscreen driver).
#include "support/test_device.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>

#include <device/control.h>
#include <device/window.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

namespace {

constexpr Pixel teal = rgb_pixel(0, 160, 160);
constexpr Pixel button_red = rgb_pixel(200, 0, 0);
constexpr Pixel button_green = rgb_pixel(0, 200, 0);
constexpr Pixel bar_yellow = rgb_pixel(240, 220, 0);
constexpr Pixel row_white = rgb_pixel(255, 255, 255);
constexpr Pixel row_grey = rgb_pixel(96, 96, 96);
constexpr Pixel popup_box = rgb_pixel(250, 250, 250);

Pixel faded(Pixel pixel, int level)
{
    FadeFillOp(level).apply(&pixel, &pixel + 1);
    return pixel;
}

struct Presenter {
    char const* name;
    char const* sdl_driver; // null for the headless presenter
};
void PrintTo(Presenter const& presenter, std::ostream* out) { *out << presenter.name; }

class ShellProgramTest : public test::DeviceTest, public ::testing::WithParamInterface<Presenter> {
protected:
    ShellProgramTest()
    {
        events = device.root() + "/events.txt";
        setenv("SHELL_TEST_EVENTS", events.c_str(), 1);
        if (GetParam().sdl_driver) {
            setenv("DEVICE_PRESENTER", "sdl", 1);
            setenv("SDL_VIDEODRIVER", GetParam().sdl_driver, 1);
        }
        std::filesystem::create_directories(device.host(u"\\Windows"));
        std::filesystem::create_symlink(PARVELA_SHELL_TEST_APP, device.host(u"\\Windows\\shelltest.exe"));
    }
    ~ShellProgramTest() override
    {
        // Only a program that was started is waited for.
        if (HWND window = FindWindowW(u"DravellClass_ShellTest", nullptr)) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            wait_for("quit");
        }
        unsetenv("SHELL_TEST_EVENTS");
        unsetenv("DEVICE_PRESENTER");
        unsetenv("SDL_VIDEODRIVER");
    }

    int tool(std::vector<std::string> const& args)
    {
        std::string out;
        return test::run_tool(device.root(), args, &out);
    }
    // Waits until the program wrote the event line.
    bool wait_for(std::string const& line, int tries = 1000) { return test::wait_for_line(events, line, tries); }
    // A screenshot through the tool, once the screen shows `wanted` at (x, y) (frames come every
    // 10 ms or so); the last one taken otherwise.
    device::ScreenFrame screenshot_showing(int x, int y, Pixel wanted, std::string const& name)
    {
        std::string const path = device.root() + "/" + name + ".png";
        device::ScreenFrame frame;
        for (int i = 0; i < 300; ++i) {
            if (tool({ "screenshot", path }) == 0 && device::read_frame_png(path, frame) && frame.width > x
                && frame.height > y && frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)] == wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (char const* keep = std::getenv("SHELL_TEST_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + GetParam().name + "-" + name + ".png",
                std::filesystem::copy_options::overwrite_existing);
        return frame;
    }
    static Pixel at(device::ScreenFrame const& frame, int x, int y)
    {
        return frame.pixels.at(std::size_t(y) * std::size_t(frame.width) + std::size_t(x));
    }

    std::string events;
};

TEST_P(ShellProgramTest, TheProgramIsDrivenByThePenAndTheKeysAndShowsWhatTheyDid)
{
    ASSERT_EQ(tool({ "launch", "\\Windows\\shelltest.exe" }), 0);
    ASSERT_TRUE(wait_for("ready"));
    device::ScreenFrame frame = screenshot_showing(100, 120, button_red, "1-start");
    ASSERT_EQ(frame.width, 480);
    EXPECT_EQ(at(frame, 5, 5), teal);
    EXPECT_EQ(at(frame, 100, 120), button_red);
    EXPECT_EQ(at(frame, 240, 280), row_white) << "the first row is highlighted";

    ASSERT_EQ(tool({ "tap", "100", "120" }), 0);
    EXPECT_TRUE(wait_for("tap 100 120"));
    frame = screenshot_showing(100, 120, button_green, "2-tapped");
    EXPECT_EQ(at(frame, 100, 120), button_green);

    ASSERT_EQ(tool({ "drag", "20", "215", "220", "215", "200" }), 0);
    EXPECT_TRUE(wait_for("drag 200"));
    frame = screenshot_showing(150, 215, bar_yellow, "3-dragged");
    EXPECT_EQ(at(frame, 150, 215), bar_yellow);
    EXPECT_NE(at(frame, 250, 215), bar_yellow);

    ASSERT_EQ(tool({ "key", "Down" }), 0);
    EXPECT_TRUE(wait_for("key Down"));
    frame = screenshot_showing(240, 330, row_white, "4-down");
    EXPECT_EQ(at(frame, 240, 330), row_white);
    EXPECT_EQ(at(frame, 240, 280), row_grey);

    // The popup: the screen under it darkens frame by frame to half, and comes back after it.
    ASSERT_EQ(tool({ "key", "SOFT_LEFT" }), 0);
    EXPECT_TRUE(wait_for("popup shown"));
    frame = screenshot_showing(5, 5, faded(teal, 128), "5-popup");
    EXPECT_EQ(at(frame, 5, 5), faded(teal, 128));
    EXPECT_EQ(at(frame, 240, 320), popup_box);
    ASSERT_EQ(tool({ "key", "SOFT_RIGHT" }), 0);
    EXPECT_TRUE(wait_for("popup closed"));
    frame = screenshot_showing(5, 5, teal, "6-closed");
    EXPECT_EQ(at(frame, 5, 5), teal);

    // Emergency dialling: the digits, then the call key.
    for (char const* key : { "1", "1", "2", "CALL_MAKE" })
        ASSERT_EQ(tool({ "key", key }), 0);
    bool dialled = false;
    for (int i = 0; i < 300 && !dialled; ++i) {
        dialled = device::launched_log().find("emergency:112") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(dialled) << device::launched_log();
    EXPECT_TRUE(wait_for("key 2"));
    EXPECT_FALSE(wait_for("key CALL_MAKE", 1)) << "the screen never saw the call key";
}

INSTANTIATE_TEST_SUITE_P(Presenters, ShellProgramTest,
    ::testing::Values(Presenter { "headless", nullptr }, Presenter { "sdl", "offscreen" }),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
