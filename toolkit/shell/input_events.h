// The device-independent input records: key presses and releases, and stylus actions in client
// coordinates. The window procedure builds them from its messages.
#pragma once

#include <device/base.h>

#include <cstdint>

struct KeyEvent {
    int key = 0; // a KeyCode
    bool down = false; // pressed, else released
    bool first = true; // false only for an auto-repeated press
};

struct PenEvent {
    int x = 0;
    int y = 0;
    int time = 0; // milliseconds of the message
    int reserved = 0;
    bool down = false;
    bool cancelled = false; // a release because the capture was lost without a lift
};

// A key message's event: the virtual key's code, and first false when a press repeats
// (bit 30 of the message's flags, the key's previous state).
KeyEvent key_event_from_message(WPARAM virtual_key, LPARAM flags, bool down);

// A pen message's event: x and y are the low and high 16 bits of the position, each signed.
PenEvent pen_event_from_message(LPARAM position, int time, bool down, bool cancelled);
