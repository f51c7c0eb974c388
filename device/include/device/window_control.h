// Test controls of the window services and the screen (the program never includes this header).
#pragma once

#include <device/base.h>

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

// The phone's hardware input, delivered to a window of any process of the device as the phone
// delivers it: the pen (a point on the screen) goes to the capture window of the window's thread,
// else the window, as WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP in client coordinates with the
// time of queueing; a key goes to the focus window as WM_KEYDOWN / WM_KEYUP (a held key repeats
// with lParam bit 30 set), or as WM_HOTKEY where the window's menu bar overrides it with
// SHMBOF_NOTIFY; a typed character (as the input panel types it) comes as WM_CHAR. False when the
// window is gone.
enum class PenAction { down, move, up };
bool send_pen(HWND window, PenAction action, int x, int y);
bool send_key(HWND window, unsigned virtual_key, bool down);
bool send_char(HWND window, char16_t character);

// The window the device's input and screenshots go to: the window that presented last while it
// lives, else the foreground window, else the newest visible top-level window that is not a menu
// bar; null when there is none.
HWND main_window();

// The Home key: the window in front (of any process) loses activation by a posted
// WM_ACTIVATE(WA_INACTIVE), the device has no foreground window and the screen shows the desktop.
void show_desktop();

// The top-level windows of every process of the device, front to back.
struct TopLevelWindow {
    std::u16string class_name;
    std::u16string title;
    int pid = 0;
    bool visible = false;
    bool in_front = false; // the device's foreground window
    bool active = false;   // the active window of its thread
};
std::vector<TopLevelWindow> top_level_windows();

// The phone's key names (those of the program's key-code table) and the virtual key each is
// given by: "Left", "Enter", "A", "0", "CALL_MAKE", "SOFT_LEFT", "*", ... 0 for a name no key
// gives ("Esc", "SLIDE", "None") and for unknown names; names compare exactly.
struct KeyNameRow {
    char const* name;
    unsigned virtual_key;
};
std::vector<KeyNameRow> const& key_name_table();
unsigned virtual_key_of_name(std::string const& name);

} // namespace device
