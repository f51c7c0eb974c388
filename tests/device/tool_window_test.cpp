// The tool's verbs against a running program window: launch, tap, drag, key, type, screenshot.
#include "support/test_device.h"

#include <device/control.h>
#include <device/sync.h>
#include <device/window.h>
#include <device/window_control.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

// Alive and not yet a zombie (the launched program is not our child, so we cannot reap it).
// Reading the stat of a process that is ending can fail with ESRCH, which a stream would throw
// as an exception: a plain read, where any failure means the process is gone.
bool running(int pid)
{
    std::string text;
    if (std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buffer[512];
        std::size_t const got = std::fread(buffer, 1, sizeof buffer, stat);
        if (!std::ferror(stat))
            text.assign(buffer, got);
        std::fclose(stat);
    }
    auto end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

class ToolWindowTest : public DeviceTest {
protected:
    void SetUp() override
    {
        auto windows = device.root() + "/fs/Windows";
        ASSERT_EQ(::symlink(device_tool().c_str(), (windows + "/testwindow.exe").c_str()), 0);
    }
    void TearDown() override
    {
        if (m_pid > 0 && running(m_pid)) {
            ::kill(m_pid, SIGTERM);
            for (int i = 0; i < 200 && running(m_pid); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Starts the test program through `device launch` and waits for its window.
    void launch(std::vector<std::string> args)
    {
        std::string out;
        args.insert(args.begin(), { "launch", "\\Windows\\testwindow.exe" });
        ASSERT_EQ(run_tool(device.root(), args, &out), 0);
        ASSERT_EQ(out.rfind("started ", 0), 0u) << out;
        m_pid = std::stoi(out.substr(8));
        ASSERT_TRUE(wait_for_line("window ", 0));
    }

    std::vector<std::string> log_lines()
    {
        std::ifstream in(device.root() + "/testwindow.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until a line starting with `prefix` appears after the first `skip` lines.
    bool wait_for_line(std::string const& prefix, std::size_t skip)
    {
        // Up to 20 s: a loaded machine can be slow to start and schedule the other process.
        for (int i = 0; i < 2000; ++i) {
            auto lines = log_lines();
            for (std::size_t n = skip; n < lines.size(); ++n) {
                if (lines[n].rfind(prefix, 0) == 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int m_pid = -1;
};

std::uint16_t at(device::ScreenFrame const& frame, int x, int y)
{
    return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
}

TEST_F(ToolWindowTest, TapDragKeyAndTypeReachTheProgramAndTheScreenshotShowsThem)
{
    launch({});
    std::string out;
    ASSERT_EQ(run_tool(device.root(), { "tap", "100", "200" }, &out), 0);
    EXPECT_EQ(out, "tapped 100 200\n");
    ASSERT_TRUE(wait_for_line("capture changed", 0));
    ASSERT_EQ(run_tool(device.root(), { "drag", "50", "300", "250", "400", "100" }, &out), 0);
    ASSERT_EQ(run_tool(device.root(), { "key", "5" }, &out), 0);
    ASSERT_EQ(run_tool(device.root(), { "key", "SOFT_RIGHT" }, &out), 0);
    ASSERT_EQ(run_tool(device.root(), { "type", "Hé" }, &out), 0);
    EXPECT_EQ(out, "typed 2 characters\n");
    ASSERT_TRUE(wait_for_line("char 233", 0));
    auto lines = log_lines();
    std::vector<std::string> expected_tail {
        "pen up 250 400", "capture changed", "key down 53 0", "char 53", "key up 53 1", "hotkey 113 0",
        "hotkey 113 4096", "char 72", "char 233",
    };
    ASSERT_GE(lines.size(), expected_tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(expected_tail.size()), lines.end()), expected_tail);
    EXPECT_EQ(lines[1], "pen down 100 200");
    EXPECT_EQ(lines[4], "pen down 50 300");
    EXPECT_EQ(lines[5].rfind("pen move ", 0), 0u);

    auto png = device.root() + "/screen.png";
    ASSERT_EQ(run_tool(device.root(), { "screenshot", png }, &out), 0);
    EXPECT_EQ(out, "screenshot 480x640 " + png + "\n");
    device::ScreenFrame shot;
    ASSERT_TRUE(device::read_frame_png(png, shot));
    EXPECT_EQ(shot.pixels, device::last_presented_frame().pixels); // the PNG converts back exactly
    EXPECT_EQ(at(shot, 100, 200), 0xFFFF);  // the tap's square
    EXPECT_EQ(at(shot, 250, 400), 0xFFE0);  // the drag's last dot
    EXPECT_EQ(at(shot, 5, 5), 0xF800);      // the key's band
    EXPECT_EQ(at(shot, 400, 600), 0x001F);  // untouched
}

TEST_F(ToolWindowTest, TheGdiPathPresentsThroughPaintToo)
{
    launch({ "gdi" });
    ASSERT_EQ(run_tool(device.root(), { "tap", "300", "100" }), 0);
    ASSERT_TRUE(wait_for_line("pen up", 0));
    // The paint the press asked for may come before the release: the window paints whenever
    // nothing else waits. So look for it anywhere after the press.
    auto lines = log_lines();
    std::size_t press = 0;
    while (press < lines.size() && lines[press].rfind("pen down", 0) != 0)
        ++press;
    ASSERT_TRUE(wait_for_line("paint", press));
    for (int i = 0; i < 1000 && at(device::last_presented_frame(), 300, 100) != 0xFFFF; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(at(device::last_presented_frame(), 300, 100), 0xFFFF);
}

TEST_F(ToolWindowTest, TheWindowIsFoundAcrossProcessesAndClosingEndsIt)
{
    launch({});
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            WCHAR name[40] {};
            GetClassNameW(window, name, 40);
            if (std::u16string(name) != u"TestWindowClass" || GetParent(window))
                return TRUE;
            *reinterpret_cast<HWND*>(parameter) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    ASSERT_NE(found, nullptr);
    WCHAR title[260] {};
    EXPECT_EQ(GetWindowTextW(found, title, 260), 11);
    EXPECT_EQ(std::u16string(title), u"Test window");
    EXPECT_EQ(device::main_window(), found);
    EXPECT_EQ(GetForegroundWindow(), found);
    std::u16string line = u"message";
    COPYDATASTRUCT copy { 0, DWORD(line.size() * 2), line.data() };
    SendMessageW(found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)); // answered across processes
    PostMessageW(found, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wait_for_line("quit", 0));
}

TEST_F(ToolWindowTest, VerbsSayWhatIsWrong)
{
    ToolWindowTest::TearDown();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    } const cases[] = {
        { { "key", "Esc" }, 2, "no key of the phone is named 'Esc'" },
        { { "tap", "x", "1" }, 2, "tap X Y" },
        { { "tap", "480", "10" }, 2, "tap: the point 480 10 is off the screen: it is 480 x 640 pixels" },
        { { "tap", "-1", "10" }, 2, "the point -1 10 is off the screen" },
        { { "drag", "10", "10", "10", "640", "100" }, 2, "drag: the point 10 640 is off the screen" },
        { { "screenshot", device.root() + "/none.png" }, 1, "nothing was presented on the screen yet" },
        { { "close" }, 1, "no program window is running" },
        { { "launch", "\\Windows\\nothing.exe" }, 1, "cannot start \\Windows\\nothing.exe: no such file on the phone" },
        { { "launch", "\\My Documents\\iexplore.exe" }, 1, "no such file on the phone" },
    };
    for (auto const& c : cases) {
        auto result = run_tool_full(device.root(), c.args);
        EXPECT_EQ(result.code, c.code) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    // The phone's own programs have no file behind them: their starts are recorded.
    std::string out;
    for (auto const& program : { "\\Windows\\iexplore.exe", "cprog.exe" }) {
        EXPECT_EQ(run_tool(device.root(), { "launch", program, "http://example.com" }, &out), 0);
        EXPECT_EQ(out, "recorded in launched.log\n");
    }
    EXPECT_EQ(device::launched_log(), "\\\\Windows\\\\iexplore.exe\thttp://example.com\ncprog.exe\thttp://example.com\n");
}

TEST_F(ToolWindowTest, CloseEndsTheProgramAndPrintsItsExitCode)
{
    launch({});
    std::string out;
    ASSERT_EQ(run_tool(device.root(), { "close" }, &out), 0);
    EXPECT_EQ(out, "closed " + std::to_string(m_pid) + ": exit code 0\n");
    EXPECT_FALSE(running(m_pid)) << "the program has ended when close returns";
    auto lines = log_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "close");
    EXPECT_EQ(run_tool(device.root(), { "close" }), 1) << "nothing is left to close";
}

// Taps of many tools at once: the pen is one, so each tap reaches the program whole, its down
// and its up together, and no two make a drag.
TEST_F(ToolWindowTest, TwentyTapsAtOnceAreTwentyTapsAndNoDrag)
{
    launch({});
    int const rounds = 3; // twenty at once, three times over: a rare interleaving shows
    for (int round = 0; round < rounds; ++round) {
        std::vector<test::ProgramRun> results(20);
        std::vector<std::thread> taps;
        for (int i = 0; i < 20; ++i)
            taps.emplace_back([&, i] {
                results[std::size_t(i)] = run_tool_full(device.root(), { "tap", std::to_string(20 + i * 20), "300" });
            });
        for (auto& tap : taps)
            tap.join();
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(results[std::size_t(i)].code, 0) << results[std::size_t(i)].err;
            EXPECT_EQ(results[std::size_t(i)].out, "tapped " + std::to_string(20 + i * 20) + " 300\n");
        }
    }
    // Each tap answered before its tool ended; a key after them all marks the end of the log.
    ASSERT_EQ(run_tool(device.root(), { "key", "5" }), 0);
    ASSERT_TRUE(wait_for_line("key up 53", 0));
    std::vector<std::string> pen;
    for (auto const& line : log_lines()) {
        if (line.rfind("pen ", 0) == 0)
            pen.push_back(line);
    }
    ASSERT_EQ(pen.size(), 40u * rounds);
    std::set<std::string> tapped;
    for (std::size_t i = 0; i + 1 < pen.size(); i += 2) {
        ASSERT_EQ(pen[i].rfind("pen down ", 0), 0u) << i;
        EXPECT_EQ(pen[i + 1], "pen up " + pen[i].substr(9)) << "a tap comes whole";
        tapped.insert(pen[i].substr(9));
    }
    EXPECT_EQ(tapped.size(), 20u);
}

TEST(DeviceKeyNames, EveryNameHasItsOwnKey)
{
    std::set<unsigned> keys;
    for (auto const& row : device::key_name_table()) {
        EXPECT_NE(row.virtual_key, 0u) << row.name;
        EXPECT_TRUE(keys.insert(row.virtual_key).second) << row.name;
    }
    EXPECT_EQ(device::virtual_key_of_name("CALL_MAKE"), VK_TTALK);
    EXPECT_EQ(device::virtual_key_of_name("Esc"), 0u);
    EXPECT_EQ(device::virtual_key_of_name("left"), 0u);
}

} // namespace
} // namespace test
