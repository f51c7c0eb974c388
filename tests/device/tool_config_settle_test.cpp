// `device config` and `device settle`: device.conf read and written with the device's own checks,
// and the wait for a screen that has come to rest.
#include "window_fixture.h"

#include <device/control.h>
#include <device/display.h>
#include <device/window_control.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace test {
namespace {

class ToolConfigTest : public DeviceTest {
protected:
    // Hands the tool this fixture's root, so it works on the same device.conf as the
    // device::config calls in the tests.
    ProgramRun run(std::vector<std::string> const& args) const { return run_tool_full(device.root(), args); }
};

TEST_F(ToolConfigTest, GetAndSetReadAndWriteDeviceConf)
{
    ProgramRun got = run({ "config", "get", "language" });
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "0x0409\n");
    ProgramRun const set = run({ "config", "set", "language", "0x0419" });
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "language=0x0419\n");
    // Read through the library as well as the tool, so the value must have reached the
    // configuration both share.
    EXPECT_EQ(device::config("language"), "0x0419");
    // The key holds a space and the value is a pair of numbers; each must pass as one argument.
    EXPECT_EQ(run({ "config", "set", "card.Storage Card", "100 200" }).code, 0);
    got = run({ "config", "get", "card.Storage Card" });
    EXPECT_EQ(got.out, "100 200\n");
    // The arguments are well formed, so an unknown key exits 1, not the 2 of a usage error.
    EXPECT_EQ(run({ "config", "get", "no_such_key" }).code, 1);
}

TEST_F(ToolConfigTest, WrongArgumentsExit2NamingTheArgumentAndChangeNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string named; // in the message
    };
    // The first five have the wrong shape and get the usage line; the rest name the bad KEY or
    // VALUE. 0x10000 is one more than 16 bits hold, 300 200 turns round the order of the pair
    // accepted above, and a line break in a value would put a second setting, language=7, into the
    // file.
    std::vector<Case> const cases {
        { { "config" }, "config get KEY" },
        { { "config", "frob", "language" }, "config get KEY" },
        { { "config", "get" }, "config get KEY" },
        { { "config", "set", "language" }, "config get KEY" },
        { { "config", "get", "language", "extra" }, "config get KEY" },
        { { "config", "set", "a=b", "1" }, "KEY 'a=b'" },
        { { "config", "set", "", "1" }, "KEY ''" },
        { { "config", "set", "screen_height", "-5" }, "VALUE '-5': screen_height takes a whole number from 1 to 4096" },
        { { "config", "set", "language", "0x10000" }, "VALUE '0x10000'" },
        { { "config", "set", "language", "english" }, "VALUE 'english'" },
        { { "config", "set", "card.Storage Card", "300 200" }, "VALUE '300 200'" },
        { { "config", "set", "locale", "en-US\nlanguage=7" }, "VALUE of locale is one line" },
    };
    std::string const path = device.root() + "/system/device.conf";
    auto const contents = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Taken before the first refused call, so the comparison at the end covers all the cases
    // together, byte for byte.
    std::string const before = contents();
    for (Case const& c : cases) {
        ProgramRun const result = run(c.args);
        EXPECT_EQ(result.code, 2) << c.named;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
    EXPECT_EQ(contents(), before);
}

TEST_F(ToolConfigTest, SetMendsAConfigurationTheDeviceRefuses)
{
    // Set through the library, which takes a value that `config set` refuses.
    device::set_config("screen_height", "-5");
    ProgramRun const refused = run({ "reg", "get", "HKEY_CURRENT_USER\\Software", "x" });
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("device.conf"), std::string::npos) << refused.err;
    // This has to work while the bad value is still in place, or the tool could not mend what
    // stops its other verbs.
    EXPECT_EQ(run({ "config", "set", "screen_height", "320" }).code, 0);
    EXPECT_TRUE(device::config_problems().empty());
    EXPECT_EQ(run({ "config", "get", "screen_height" }).out, "320\n");
}

class ToolSettleTest : public WindowTest {
protected:
    ProgramRun run(std::vector<std::string> const& args) const { return run_tool_full(device.root(), args); }

    // Sets a small screen of 64 by 48 before making the display on a new window. The result can be
    // null, so callers assert it before they present.
    std::unique_ptr<Display> open_display()
    {
        device::set_config("screen_width", "64");
        device::set_config("screen_height", "48");
        DisplayParameters parameters { 0, 0, 0, 7 };
        return Display::Create(make_window(), parameters);
    }
    // Presents a frame; with `mark`, its first pixel holds that value.
    static void present(Display& display, std::uint16_t mark = 0)
    {
        // The back buffer is written between begin_frame and swap. One pixel is enough to make two
        // frames differ.
        display.begin_frame();
        display.back_buffer()->pixels[0] = mark;
        display.swap(0);
    }
};

TEST_F(ToolSettleTest, UsageErrorsExit2NamingTheArgument)
{
    for (auto const& [args, named] : std::vector<std::pair<std::vector<std::string>, std::string>> {
             { { "settle", "--ms", "abc" }, "--ms" }, { { "settle", "--ms", "0" }, "--ms" }, { { "settle", "--ms" }, "--ms" },
             { { "settle", "--timeout", "-1" }, "--timeout" }, { { "settle", "--frm", "3" }, "--frm" },
             { { "settle", "now" }, "now" } }) {
        ProgramRun const result = run(args);
        EXPECT_EQ(result.code, 2) << named;
        EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    }
}

TEST_F(ToolSettleTest, AScreenAtRestGivesItsFrameANothingShownGivesUp)
{
    // Runs before any display is opened: with no frame to wait on, the call ends at its 100 ms
    // timeout.
    ProgramRun const empty = run({ "settle", "--ms", "20", "--timeout", "100" });
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("nothing was presented"), std::string::npos) << empty.err;

    auto display = open_display();
    ASSERT_NE(display, nullptr);
    present(*display);
    present(*display);
    // Nothing is presented after this, so the tool must report this very serial.
    std::uint64_t const serial = device::last_presented_frame().serial;
    // Ten minutes of timeout keeps a slow machine from failing the test; the call returns once the
    // screen has rested for 30 ms.
    ProgramRun const settled = run({ "settle", "--ms", "30", "--timeout", "600000" });
    EXPECT_EQ(settled.code, 0) << settled.err;
    EXPECT_EQ(settled.out, "settled at frame " + std::to_string(serial) + "\n");
}

TEST_F(ToolSettleTest, AScreenThatKeepsChangingGivesUpAtTheTimeout)
{
    auto display = open_display();
    ASSERT_NE(display, nullptr);
    std::atomic<bool> done { false };
    ProgramRun result;
    // The tool waits on a thread of its own because this one has to go on presenting. `result` is
    // a plain object and is read after the join; `done` is atomic because the loop polls it.
    std::thread tool([&] {
        result = run({ "settle", "--ms", "1000", "--timeout", "1500" });
        done = true;
    });
    // Every frame differs from the one before, even when the 16-bit mark wraps from 65535 to 0.
    // Frames about 2 ms apart leave no quiet stretch near the 1000 ms asked for.
    for (std::uint16_t mark = 1; !done; ++mark) {
        present(*display, mark);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tool.join();
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("kept changing for 1500 ms"), std::string::npos) << result.err;
}

TEST_F(ToolSettleTest, TheSamePicturePresentedAgainIsNoChange)
{
    auto display = open_display();
    ASSERT_NE(display, nullptr);
    // Shown before the tool starts, so the frames in the loop repeat a picture that is already
    // there.
    present(*display, 1);
    std::atomic<bool> done { false };
    ProgramRun result;
    std::thread tool([&] {
        result = run({ "settle", "--ms", "300", "--timeout", "20000" });
        done = true;
    });
    while (!done) {
        present(*display, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tool.join();
    EXPECT_EQ(result.code, 0) << result.err;
    // Frames keep coming while the tool waits, so the number it settles at is not known here and
    // just the start of the line is compared.
    EXPECT_EQ(result.out.rfind("settled at frame ", 0), 0u) << result.out;
}

} // namespace
} // namespace test
