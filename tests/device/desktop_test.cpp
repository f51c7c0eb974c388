// The foreground across processes, the desktop when nothing is in front, and the device tool's
// verbs for them: `device desktop`, `device windows`, `device launch --wait`, `device cat`.
#include "window_fixture.h"

#include <device/control.h>
#include <device/gdi.h>
#include <device/time.h>
#include <device/window.h>
#include <device/window_control.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace test {
namespace {

constexpr UINT k_show = WM_USER + 6;
constexpr UINT k_front = WM_USER + 7;

class DesktopTest : public WindowTest {
protected:
    HWND start_peer(std::unique_ptr<ToolProcess>& peer, std::string const& title)
    {
        peer = std::make_unique<ToolProcess>(device.root(), std::vector<std::string> { "window-peer", "PeerClass", title });
        std::string line;
        if (!peer->read_line(line) || line.rfind("window ", 0) != 0)
            return nullptr;
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line.substr(7))));
    }

    // A peer whose window is shown, and so active and in front.
    HWND start_shown_peer(std::unique_ptr<ToolProcess>& peer)
    {
        HWND window = start_peer(peer, "Peer");
        if (!window || !PostMessageW(window, k_show, 0, 0))
            return nullptr;
        return next_activation(*peer) == "activate 1" ? window : nullptr;
    }

    // The next "activate N" line of the peer, or "none".
    static std::string next_activation(ToolProcess& peer)
    {
        std::string line;
        while (peer.read_line(line)) {
            if (line.rfind("activate ", 0) == 0)
                return line;
        }
        return "none";
    }

    std::string windows_listing()
    {
        std::string out;
        run_tool(device.root(), { "windows" }, &out);
        return out;
    }

    // Whether the screen holds the desktop picture (its corners and middle).
    static bool shows_desktop()
    {
        auto frame = device::last_presented_frame();
        if (frame.width == 0)
            return false;
        auto at = [&](int x, int y) { return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)]; };
        // A plain picture, the same across each row, lighter further down.
        return at(0, 0) == at(frame.width - 1, 0) && at(0, frame.height - 1) == at(frame.width - 1, frame.height - 1)
            && at(0, 0) != at(0, frame.height - 1) && at(0, 0) != 0;
    }
};

TEST_F(DesktopTest, AWindowCreatedVisibleIsActiveAndInFront)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), u"shown", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
        nullptr, nullptr, nullptr);
    windows.push_back(window);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    auto const messages = received();
    auto activations = std::count_if(messages.begin(), messages.end(), [&](Received const& r) {
        return r.window == window && r.message == WM_ACTIVATE && LOWORD(r.wparam) == WA_ACTIVE;
    });
    EXPECT_EQ(activations, 1);

    HWND hidden = make_window(u"hidden");
    EXPECT_EQ(GetActiveWindow(), window) << "a window created hidden takes nothing";
    EXPECT_EQ(GetForegroundWindow(), window);
    (void)hidden;
}

TEST_F(DesktopTest, AProgramSentBackIsToldAgainWhenItComesToTheFront)
{
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_shown_peer(peer);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(GetForegroundWindow(), theirs);
    EXPECT_NE(windows_listing().find("PeerClass \"Peer\" pid " + std::to_string(peer->pid()) + " visible front active"),
        std::string::npos)
        << windows_listing();

    // Another process takes the foreground: the peer hears of it when the message arrives...
    HWND mine = make_window(u"mine");
    ASSERT_TRUE(SetForegroundWindow(mine));
    EXPECT_EQ(next_activation(*peer), "activate 0");
    EXPECT_NE(windows_listing().find("visible behind inactive"), std::string::npos) << windows_listing();
    // ... so bringing itself to the front activates it again.
    ASSERT_TRUE(PostMessageW(theirs, k_front, 0, 0));
    EXPECT_EQ(next_activation(*peer), "activate 1");
    EXPECT_EQ(GetForegroundWindow(), theirs);
}

TEST_F(DesktopTest, TheHomeKeySendsTheProgramAwayAndShowsTheDesktop)
{
    std::unique_ptr<ToolProcess> peer;
    HWND theirs = start_shown_peer(peer);
    ASSERT_NE(theirs, nullptr);

    std::string out;
    EXPECT_EQ(run_tool(device.root(), { "desktop" }, &out), 0);
    EXPECT_EQ(out, "desktop\n");
    EXPECT_EQ(next_activation(*peer), "activate 0");
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(shows_desktop());
    EXPECT_NE(windows_listing().find("visible behind inactive"), std::string::npos) << windows_listing();
    // Back in front, it is told so.
    ASSERT_TRUE(PostMessageW(theirs, k_front, 0, 0));
    EXPECT_EQ(next_activation(*peer), "activate 1");
}

TEST_F(DesktopTest, AMinimisedProgramLeavesTheDesktopForItsCapture)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), u"shown", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
        nullptr, nullptr, nullptr);
    windows.push_back(window);
    EXPECT_FALSE(shows_desktop());
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    ASSERT_TRUE(shows_desktop());
}

TEST_F(DesktopTest, AHiddenWindowIsNotPaintedUntilItShowsAgain)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), u"shown", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
        nullptr, nullptr, nullptr);
    windows.push_back(window);
    pump();
    ShowWindow(window, SW_MINIMIZE);
    InvalidateRect(window, nullptr, FALSE);
    auto taken = pump();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), UINT(WM_PAINT)), 0);
    ShowWindow(window, SW_SHOW);
    taken = pump();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), UINT(WM_PAINT)), 1);
}

TEST_F(DesktopTest, FixedFontsAndAFrozenWallClockComeFromTheConfiguration)
{
    device::set_config("clock", "1700000000123");
    SYSTEMTIME now {};
    GetSystemTime(&now);
    EXPECT_EQ(now.wYear, 2023);
    EXPECT_EQ(now.wMonth, 11);
    EXPECT_EQ(now.wDay, 14);
    EXPECT_EQ(now.wHour, 22);
    EXPECT_EQ(now.wMinute, 13);
    EXPECT_EQ(now.wSecond, 20);
    EXPECT_EQ(now.wMilliseconds, 123);

    auto width_of = [](char16_t const* face) {
        LOGFONTW font {};
        font.lfHeight = -14;
        std::u16string name(face);
        std::copy(name.begin(), name.end(), font.lfFaceName);
        HFONT handle = CreateFontIndirectW(&font);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, handle);
        SIZE size {};
        GetTextExtentExPointW(dc, u"Wil", 3, 0, nullptr, nullptr, &size);
        SelectObject(dc, old);
        DeleteObject(handle);
        ReleaseDC(nullptr, dc);
        return size.cx;
    };
    LONG fixed = width_of(u"DeviceFixed");
    device::set_config("fonts", "fixed");
    EXPECT_EQ(width_of(u"Tahoma"), fixed);
    EXPECT_EQ(width_of(u"No Such Face"), fixed);

    auto run = run_tool_full(device.root(), { "messages" });
    EXPECT_EQ(run.code, 0) << "the tool takes them: " << run.err;
    device::set_config("clock", "soon");
    run = run_tool_full(device.root(), { "messages" });
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("clock"), std::string::npos) << run.err;
}

TEST_F(DesktopTest, LaunchWaitsForTheEndAndCatDecodesThePhonesText)
{
    // The tool itself as a program of the phone, ending with the code of a verb that fails.
    auto folder = std::filesystem::path(device.root()) / "fs" / "Temp";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(device_tool(), folder / "tool.exe");
    auto run = run_tool_full(device.root(), { "launch", "--wait", "\\Temp\\tool.exe reg get HKEY_CURRENT_USER\\x y" });
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("started ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nexit code 1\n"), std::string::npos) << run.out;

    std::u16string text = u"time1: 5\nпривет \U0001F600\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text)
        bytes += { char(c & 0xFF), char(c >> 8) };
    std::ofstream(folder / "log.txt", std::ios::binary) << bytes;
    std::ofstream(folder / "plain.txt", std::ios::binary) << "Log=1\n";
    run = run_tool_full(device.root(), { "cat", "\\temp\\LOG.txt" });
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "time1: 5\nпривет \xF0\x9F\x98\x80\n");
    run = run_tool_full(device.root(), { "cat", "/Temp/plain.txt" });
    EXPECT_EQ(run.out, "Log=1\n");
    run = run_tool_full(device.root(), { "cat", "\\Temp\\missing.txt" });
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no such file on the phone"), std::string::npos) << run.err;
}

} // namespace
} // namespace test
