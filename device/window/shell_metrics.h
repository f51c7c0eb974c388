// The shell's bars in pixels, from the configuration. Internal to device/.
#pragma once

#include <device/window.h>

namespace device::detail {

// menu_bar_height (26 by default) scaled by dpi / 96: the menu bar at the bottom, and the shell's
// top bar, which is as high.
int menu_bar_pixels();
// sip_height (80 by default) scaled by dpi / 96: the input panel, docked above the menu bar.
int sip_pixels();

// The shell's bands over a frame a window has just put on the screen: its top-level window's menu
// bar while shown, and the input panel while up, each a plain band of its own colour.
void present_shell_bands(HWND window);

} // namespace device::detail
