// The SDL2 presenter under SDL's dummy and offscreen video drivers. The presenter is chosen once
// per process, so each case runs this test program again as a child with the presenter's
// environment, and the child's own test (skipped otherwise) does the work.
#include "window_fixture.h"

#include <device/display.h>
#include <device/window_control.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

std::string self_path()
{
    char path[4096] = {};
    auto length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

ProgramRun run_child(std::string const& root, std::string const& driver, std::string const& mode)
{
    // SDL and the drivers it loads keep memory to the end of the process: the leak check is for
    // our code, which the other tests cover.
    return run_program(root, { "/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "DEVICE_PRESENTER=sdl", "SDL_VIDEODRIVER=" + driver, "DEVICE_SCALE=2",
                                 "PARVELA_SDL_CHILD=" + mode, self_path(), "--gtest_filter=SdlPresenterChild.*" });
}

TEST(SdlPresenter, TheWindowTurnsMouseAndKeysIntoThePhonesInput)
{
    TemporaryDevice device;
    for (char const* driver : { "dummy", "offscreen" }) {
        auto run = run_child(device.root(), driver, "input");
        EXPECT_EQ(run.code, 0) << driver << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    }
}

TEST(SdlPresenter, WithoutAVideoDeviceItRunsHeadless)
{
    TemporaryDevice device;
    auto run = run_child(device.root(), "no-such-driver", "headless");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("running headless"), std::string::npos) << run.err;
}

class SdlPresenterChild : public WindowTest {
protected:
    void SetUp() override
    {
        char const* mode = std::getenv("PARVELA_SDL_CHILD");
        if (!mode)
            GTEST_SKIP() << "runs as the child of SdlPresenter";
        m_mode = mode;
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        if (!m_mode.empty())
            WindowTest::TearDown();
    }
    std::string m_mode;
};

void push_button(Uint32 type, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void push_key(Uint32 type, SDL_Keycode key)
{
    SDL_Event event {};
    event.type = type;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

TEST_F(SdlPresenterChild, Presents)
{
    HWND window = CreateWindowExW(0, class_name.c_str(), u"", WS_VISIBLE, 0, 0, 480, 640, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(window);
    DisplayParameters parameters;
    auto display = Display::Create(window, parameters);
    ASSERT_NE(display, nullptr);
    display->begin_frame();
    display->swap(0);
    if (m_mode == "headless") {
        EXPECT_EQ(device::presenter_name(), "headless");
        return;
    }
    ASSERT_EQ(device::presenter_name(), "sdl");
    push_button(SDL_MOUSEBUTTONDOWN, 200, 100); // the window is twice the phone's size
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 202;
    motion.motion.y = 105;
    SDL_PushEvent(&motion);
    push_button(SDL_MOUSEBUTTONUP, 204, 110);
    push_key(SDL_KEYDOWN, SDLK_F3);
    push_key(SDL_KEYUP, SDLK_F3);
    push_key(SDL_KEYDOWN, SDLK_a); // the phone has no such key
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::vector<Received> input;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        input.clear();
        for (auto const& r : received()) {
            if (r.message != WM_CREATE && r.message != WM_PAINT && r.message != WM_ACTIVATE)
                input.push_back(r);
        }
        if (std::any_of(input.begin(), input.end(), [](Received const& r) { return r.message == WM_CLOSE; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(input.size(), 6u);
    EXPECT_EQ(input[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(input[0].lparam, MAKELPARAM(100, 50));
    EXPECT_EQ(input[1].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(input[1].lparam, MAKELPARAM(101, 52));
    EXPECT_EQ(input[2].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(input[3].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(input[3].wparam, WPARAM(VK_TTALK));
    EXPECT_EQ(input[4].message, UINT(WM_KEYUP));
    EXPECT_EQ(input[5].message, UINT(WM_CLOSE));
}

} // namespace
} // namespace test
