// Test controls of the window services and the screen (the program never includes this header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device {

// Destroys every window of the calling process (each with WM_DESTROY, as DestroyWindow would,
// from its own thread's point of view: call it on the thread that made them), drops their queued
// messages and timers, releases the capture and activation, and unregisters every window class,
// so that a test can build a second program window after the first in one process.
void destroy_process_windows();

// The frame last presented on the device's screen (by Display::swap or a BitBlt to a window's
// context), in any process of the device: RGB565, rows packed. Empty (0 × 0) when none was.
struct ScreenFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t serial = 0; // counts presents on the device root
    std::vector<std::uint16_t> pixels;
};
ScreenFrame last_presented_frame();

// Writes the frame as a PNG (8-bit RGB, RGB565 widened by bit replication: each channel's top
// bits repeat into its low bits, so the frame converts back exactly). False when it cannot.
bool write_frame_png(ScreenFrame const& frame, std::string const& host_path);
// Reads such a PNG back to RGB565 (the top bits of each channel). False for another format.
bool read_frame_png(std::string const& host_path, ScreenFrame& frame);

// The presenter chosen for this process: "headless" or "sdl" (DEVICE_PRESENTER; headless when
// unset, or when SDL finds no video device).
std::string presenter_name();

} // namespace device
