// Two copies of the test program on one phone (tests/programs/shell_test_app.cpp).
#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <toolkit/shell/single_instance.h>

#include <foundation/text/number.h>

#include <device/sync.h>
#include <device/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

class SingleInstanceTest : public test::DeviceTest {
protected:
    std::unique_ptr<test::ToolProcess> start(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        args.insert(args.begin(), PARVELA_SHELL_TEST_APP);
        auto process = std::make_unique<test::ToolProcess>(device.root(), args, env);
        EXPECT_TRUE(process->started());
        return process;
    }
    // Reads lines until one equals `wanted`; false when the program goes quiet first.
    static bool wait_for(test::ToolProcess& process, std::string const& wanted, std::vector<std::string>* seen = nullptr)
    {
        std::string line;
        while (process.read_line(line, 15000)) {
            if (seen)
                seen->push_back(line);
            if (line == wanted)
                return true;
        }
        return false;
    }
    // A starting copy holds the mutex once it has checked for a running one.
    static void wait_until_the_mutex_is_held()
    {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"DravellClass_ShellTest");
        for (int i = 0; i < 500 && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0; ++i) {
            ReleaseMutex(mutex);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        CloseHandle(mutex);
    }
    static void close(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }
    static HWND main_window() { return FindWindowW(u"DravellClass_ShellTest", nullptr); }
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLineToTheRunningCopyAndEnds)
{
    auto first = start({});
    ASSERT_TRUE(wait_for(*first, "ready"));
    for (std::string const line : { "message", "" }) {
        auto second = start(line.empty() ? std::vector<std::string> {} : std::vector<std::string> { line });
        ASSERT_TRUE(wait_for(*second, "handed over"));
        EXPECT_EQ(second->wait(), 0);
        EXPECT_TRUE(wait_for(*first, "received " + line));
    }
    close(main_window());
    EXPECT_TRUE(wait_for(*first, "quit"));
    EXPECT_EQ(first->wait(), 0);
}

TEST_F(SingleInstanceTest, StartsDuringLongWorkAreAllDeliveredTheLaterFirst)
{
    auto first = start({});
    ASSERT_TRUE(wait_for(*first, "ready"));
    auto busy = start({ "work", "3000" });
    ASSERT_TRUE(wait_for(*busy, "handed over"));
    ASSERT_TRUE(wait_for(*first, "received work 3000"));
    // Both arrive while the running copy pumps its queue inside the work.
    for (char const* line : { "one", "two" }) {
        auto next = start({ line });
        ASSERT_TRUE(wait_for(*next, "handed over"));
        next->wait();
    }
    std::vector<std::string> seen;
    ASSERT_TRUE(wait_for(*first, "received one", &seen));
    EXPECT_EQ(seen, (std::vector<std::string> { "work done", "received two", "received one" }));
    close(main_window());
    EXPECT_TRUE(wait_for(*first, "quit"));
}

TEST_F(SingleInstanceTest, AStartWaitsForTheWindowOfACopyStillStarting)
{
    auto first = start({}, { "SHELL_TEST_START_DELAY_MS=1500" });
    wait_until_the_mutex_is_held();
    ASSERT_EQ(main_window(), nullptr) << "still starting";
    auto second = start({ "message" });
    ASSERT_TRUE(wait_for(*second, "handed over")) << "the second found the first's window";
    EXPECT_TRUE(wait_for(*first, "received message"));
    close(main_window());
    EXPECT_TRUE(wait_for(*first, "quit"));
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNoMutexThatBlocksTheNextStart)
{
    auto first = start({}, { "SHELL_TEST_START_DELAY_MS=60000" });
    wait_until_the_mutex_is_held();
    first->kill();
    auto next = start({ "message" });
    ASSERT_TRUE(wait_for(*next, "ready")) << "no running copy: it starts itself";
    close(main_window());
    EXPECT_TRUE(wait_for(*next, "quit"));
}

TEST_F(SingleInstanceTest, AStoppedRunningCopyHoldsUpANewStartOnlyUntilTheTimeOut)
{
    auto first = start({});
    ASSERT_TRUE(wait_for(*first, "ready"));
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    test::start_log();
    bool handed_over = false;
    std::uint32_t const waited = test::run_while_the_clock_moves(
        [&] { handed_over = show_running_instance_open_bracket(u"message", u"ShellTest"); });
    EXPECT_TRUE(handed_over) << "a copy runs: this start ends";
    EXPECT_GE(waited, 5000u);
    auto const lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"Application::EnumProc running copy does not answer");
    // The mutex was let go before the hand-over: the next start is not held up by this one.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"DravellClass_ShellTest");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
    close(main_window());
    EXPECT_TRUE(wait_for(*first, "quit"));
}

TEST_F(SingleInstanceTest, ADialogOfTheProgramIsBroughtToTheFrontWithoutTheLine)
{
    WNDCLASSW dialog_class {};
    dialog_class.lpfnWndProc = &DefWindowProcW;
    dialog_class.lpszClassName = u"Dialog";
    ASSERT_NE(RegisterClassW(&dialog_class), 0);
    HWND const dialog = CreateWindowExW(0, u"Dialog", u"ShellTest", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
        nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND const other = CreateWindowExW(0, u"Dialog", u"Other", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
        nullptr, nullptr);
    SetForegroundWindow(other);
    EXPECT_TRUE(show_running_instance_open_bracket(u"message", u"ShellTest"));
    EXPECT_EQ(GetForegroundWindow(), dialog);
    release_instance_mutex();
    EXPECT_FALSE(show_running_instance_open_bracket(u"message", u"Elsewhere"));
    release_instance_mutex();
}

TEST_F(SingleInstanceTest, TheLogNamesTheFoundWindowByItsWholeHandle)
{
    test::start_log();
    WNDCLASSW main_class {};
    main_class.lpfnWndProc = &DefWindowProcW;
    main_class.lpszClassName = u"DravellClass_Logged";
    ASSERT_NE(RegisterClassW(&main_class), 0);
    HWND const window = CreateWindowExW(0, u"DravellClass_Logged", u"Logged", WS_VISIBLE, 0, 0, 10, 10, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_TRUE(show_running_instance_open_bracket(u"message", u"Logged"));
    release_instance_mutex();
    auto const lines = test::log_lines();
    std::u16string const handle = format_int64(std::int64_t(reinterpret_cast<std::uintptr_t>(window)));
    std::vector<std::u16string> const expected = { u"Application::show_running_instance_open_bracket cmd_line=message",
        u"Application::EnumProc window found hwnd=" + handle + u" 1", u"Application::EnumProc window found 2" };
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::u16string>(lines.end() - 3, lines.end()), expected);
}

} // namespace
