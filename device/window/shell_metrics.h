// The shell's bars in pixels, from the configuration. Internal to device/.
#pragma once

namespace device::detail {

// menu_bar_height (26 by default) scaled by dpi / 96: the menu bar at the bottom, and the shell's
// top bar, which is as high.
int menu_bar_pixels();
// sip_height (80 by default) scaled by dpi / 96: the input panel, docked above the menu bar.
int sip_pixels();

} // namespace device::detail
