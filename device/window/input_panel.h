// The input panel's state, the phone's (shared by its processes), and the shell's "SIPPREF"
// window that raises it for a sibling Edit. Internal to device/.
#pragma once

#include <device/window.h>

namespace device::detail {

// Where the panel docks: above the menu bar, the screen's width.
RECT input_panel_rect();
bool sip_is_up();
// Raises or lowers the panel at once; every top-level window of the phone hears of a change.
void set_sip(bool up);
// An Edit gained or lost the focus: with a "SIPPREF" sibling, the panel goes up, or down after
// the shell's short delay.
void sip_pref_focus_changed(HWND edit, bool gained);

} // namespace device::detail
