// The phone's hardware input (pen, keys, typed characters) as it reaches a program's windows.
// Internal to device/.
#pragma once

#include "core.h"

namespace device::detail {

// Posted to a window like any message, in this or another process, but never queued: the
// window's process turns it into the messages the event gives (see input_locked).
constexpr UINT device_input_message = 0x03F0;

enum InputKind : WPARAM {
    input_pen_down = 1,
    input_pen_move = 2,
    input_pen_up = 3,
    input_key_down = 4,
    input_key_up = 5,
    input_char = 6,
};

// Queues at the window's thread what the event gives, the lock held. Pen events carry a screen
// point (MAKELPARAM of two signed 16-bit values) and go to the thread's capture window, else the
// topmost visible child under the point (else the window), in that window's client coordinates. Keys go to the thread's focus window (else the
// window), except a key the window's menu bar overrides with SHMBOF_NOTIFY, which comes to the
// window as WM_HOTKEY. Characters come as WM_CHAR to the focus window.
void input_locked(Window& window, ThreadQueue& queue, WPARAM kind, LPARAM value);

} // namespace device::detail
