// The toolkit's own key codes (never Windows virtual keys), their names, and the mapping from
// virtual keys.
#pragma once

#include <device/base.h>

#include <string>

class LogWriter;

enum KeyCode : int {
    key_none = 0,
    key_shift = 1,
    key_ctrl = 2,
    key_alt = 3,
    key_left = 4,
    key_right = 5,
    key_up = 6,
    key_down = 7,
    key_esc = 8, // named, but no virtual key gives it: Escape arrives as Backspace
    key_enter = 9,
    key_space = 10,
    key_backspace = 11,
    key_del = 12,
    key_insert = 13,
    key_home = 14,
    key_end = 15,
    key_page_down = 16,
    key_page_up = 17,
    key_tab = 18,
    key_context_menu = 19,
    key_a = 20, // the letters A to Z are 20 to 45
    key_z = 45,
    key_0 = 46, // the digits 0 to 9 are 46 to 55
    key_9 = 55,
    key_star = 56,
    key_hash = 57,
    key_call_make = 58,
    key_call_end = 59,
    key_slide = 60, // named, but no virtual key gives it
    key_soft_left = 61,
    key_soft_right = 62,
    key_volume_up = 63,
    key_volume_down = 64,
    key_plus = 65,
    key_minus = 66,
    key_dot = 67,
    key_slash = 68,
};

struct KeyName {
    int code;
    char const* name; // null in the row that ends the table
};

// The code's row of the name table, or null.
KeyName const* key_name(int code);
// Appends the code's name widened from 8-bit text; nothing for a code without a row.
void append_key_name(std::u16string& text, int code);
// Writes the code's name into a log line; nothing for a code without a row.
void log_key_name(LogWriter& log, int code);

// The code of a virtual key; 0 for every key without one and every value above 120.
int key_code_from_virtual_key(WPARAM virtual_key);
