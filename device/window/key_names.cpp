// The device's table of key names: what `device key NAME` presses. It mirrors the program's
// key-code table from the keyboard's side (a test checks that they agree).
#include <device/window.h>
#include <device/window_control.h>

#include <cstring>

std::vector<device::KeyNameRow> const& device::key_name_table()
{
    static std::vector<KeyNameRow> const table = [] {
        std::vector<KeyNameRow> rows = {
            { "Shift", VK_SHIFT }, { "Ctrl", VK_CONTROL }, { "Alt", VK_MENU }, { "Left", VK_LEFT },
            { "Right", VK_RIGHT }, { "Up", VK_UP }, { "Down", VK_DOWN }, { "Enter", VK_RETURN },
            { "Space", VK_SPACE }, { "Backspace", VK_BACK }, { "Del", VK_DELETE }, { "Insert", VK_INSERT },
            { "Home", VK_HOME }, { "End", VK_END }, { "PageDown", VK_NEXT }, { "PageUp", VK_PRIOR },
            { "Tab", VK_TAB }, { "ContextMenu", VK_APPS }, { "*", VK_TSTAR }, { "#", VK_TPOUND },
            { "CALL_MAKE", VK_TTALK }, { "CALL_END", VK_TEND }, { "SOFT_LEFT", VK_TSOFT1 },
            { "SOFT_RIGHT", VK_TSOFT2 }, { "VOLUME_UP", VK_TVOLUMEUP }, { "VOLUME_DOWN", VK_TVOLUMEDOWN },
            { "+", VK_ADD }, { "-", VK_SUBTRACT }, { ".", VK_DECIMAL }, { "/", VK_DIVIDE },
        };
        static char const letters[] = "A\0B\0C\0D\0E\0F\0G\0H\0I\0J\0K\0L\0M\0N\0O\0P\0Q\0R\0S\0T\0U\0V\0W\0X\0Y\0Z";
        for (unsigned i = 0; i < 26; ++i)
            rows.push_back({ letters + 2 * i, unsigned('A' + i) });
        static char const digits[] = "0\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9";
        for (unsigned i = 0; i < 10; ++i)
            rows.push_back({ digits + 2 * i, unsigned('0' + i) });
        return rows;
    }();
    return table;
}

unsigned device::virtual_key_of_name(std::string const& name)
{
    for (auto const& row : key_name_table()) {
        if (name == row.name)
            return row.virtual_key;
    }
    return 0;
}
