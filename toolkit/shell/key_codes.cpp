#include "key_codes.h"

#include <foundation/log/log.h>

namespace {

// Lookups go by code, so the order of the rows (58 and 59 before 56 and 57) has no effect.
constexpr KeyName key_names[] = {
    { 0, "None" }, { 1, "Shift" }, { 2, "Ctrl" }, { 3, "Alt" }, { 4, "Left" }, { 5, "Right" }, { 6, "Up" },
    { 7, "Down" }, { 8, "Esc" }, { 9, "Enter" }, { 10, "Space" }, { 11, "Backspace" }, { 12, "Del" },
    { 13, "Insert" }, { 14, "Home" }, { 15, "End" }, { 16, "PageDown" }, { 17, "PageUp" }, { 18, "Tab" },
    { 19, "ContextMenu" }, { 20, "A" }, { 21, "B" }, { 22, "C" }, { 23, "D" }, { 24, "E" }, { 25, "F" },
    { 26, "G" }, { 27, "H" }, { 28, "I" }, { 29, "J" }, { 30, "K" }, { 31, "L" }, { 32, "M" }, { 33, "N" },
    { 34, "O" }, { 35, "P" }, { 36, "Q" }, { 37, "R" }, { 38, "S" }, { 39, "T" }, { 40, "U" }, { 41, "V" },
    { 42, "W" }, { 43, "X" }, { 44, "Y" }, { 45, "Z" }, { 46, "0" }, { 47, "1" }, { 48, "2" }, { 49, "3" },
    { 50, "4" }, { 51, "5" }, { 52, "6" }, { 53, "7" }, { 54, "8" }, { 55, "9" }, { 58, "CALL_MAKE" },
    { 59, "CALL_END" }, { 56, "*" }, { 57, "#" }, { 60, "SLIDE" }, { 61, "SOFT_LEFT" }, { 62, "SOFT_RIGHT" },
    { 63, "VOLUME_UP" }, { 64, "VOLUME_DOWN" }, { 65, "+" }, { 66, "-" }, { 67, "." }, { 68, "/" },
    { 0, nullptr },
};

// Indexed by virtual key 0 to 120.
constexpr int virtual_key_codes[121] = {
    // 0 - 15: VK_BACK 8, VK_TAB 9, VK_RETURN 13
    0, 0, 0, 0, 0, 0, 0, 0, key_backspace, key_tab, 0, 0, 0, key_enter, 0, 0,
    // 16 - 31: VK_SHIFT, VK_CONTROL, VK_MENU; VK_ESCAPE 27 is Backspace
    key_shift, key_ctrl, key_alt, 0, 0, 0, 0, 0, 0, 0, 0, key_backspace, 0, 0, 0, 0,
    // 32 - 47: space, PageUp, PageDown, End, Home, the arrows, Insert, Delete
    key_space, key_page_up, key_page_down, key_end, key_home, key_left, key_up, key_right, key_down, 0, 0, 0, 0,
    key_insert, key_del, 0,
    // 48 - 63: the digits
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 0, 0, 0, 0, 0, 0,
    // 64 - 79: the letters A to O
    0, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
    // 80 - 95: the letters P to Z; VK_APPS 93
    35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 0, 0, key_context_menu, 0, 0,
    // 96 - 111: the numeric pad's digits, *, +, (separator), -, ., /
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, key_star, key_plus, 0, key_minus, key_dot, key_slash,
    // 112 - 120: F1, F2 soft keys; F3, F4 call keys; F5 none; F6, F7 volume; F8 "*"; F9 "#"
    key_soft_left, key_soft_right, key_call_make, key_call_end, 0, key_volume_up, key_volume_down, key_star, key_hash,
};

} // namespace

KeyName const* key_name(int code)
{
    for (KeyName const* row = key_names; row->name; ++row) {
        if (row->code == code)
            return row;
    }
    return nullptr;
}

void append_key_name(std::u16string& text, int code)
{
    if (KeyName const* row = key_name(code)) {
        for (char const* c = row->name; *c; ++c)
            text += char16_t(static_cast<signed char>(*c));
    }
}

void log_key_name(LogWriter& log, int code)
{
    if (KeyName const* row = key_name(code))
        log << row->name;
}

int key_code_from_virtual_key(WPARAM virtual_key)
{
    return virtual_key <= 120 ? virtual_key_codes[virtual_key] : key_none;
}
