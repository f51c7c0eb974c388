// The device's screen: one frame shared by every process of the root, in system/run/screen, so
// that whatever one program presents another (the device tool's screenshot) can read. Internal
// to device/.
#pragma once

#include <device/base.h>
#include <device/window.h>
#include <device/window_control.h>

#include <cstdint>
#include <vector>

namespace device::detail {

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
// The configuration's screen_width and screen_height.
ScreenSize screen_size();

// Copies width × height pixels (rows `pitch` bytes apart) onto the screen at (x, y), clipped to
// it and leaving out the screen rectangles `excluded` (the visible children of a window that
// draws: the phone's windows always clip their children), and presents: the screen's serial
// counts up, the window (a child's top-level window) is recorded as the one that last presented,
// and this process's presenter shows the new frame.
void present_pixels(HWND window, int x, int y, int width, int height, std::uint16_t const* pixels, int pitch,
    std::vector<RECT> const& excluded = {});

// With no program window in front the screen shows the desktop: a plain picture, presented by no
// window.
void show_desktop();
std::uint16_t desktop_pixel(int x, int y, ScreenSize size);

// The screen as it is now, with the window that last presented; empty without a root or frame.
ScreenFrame read_screen(HWND* presenter_window = nullptr);

} // namespace device::detail
