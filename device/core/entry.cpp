#include "utf.h"

#include <device/entry.h>
#include <device/modules.h>
#include <device/window.h>

#include <cstdlib>
#include <string>

int device::run_win_main(int argc, char** argv, WinMainFunction win_main)
{
    std::string line;
    if (char const* given = std::getenv("DEVICE_COMMAND_LINE")) {
        line = given;
    } else {
        for (int i = 1; i < argc; ++i)
            line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    std::u16string wide = detail::to_utf16(line);
    return win_main(GetModuleHandleW(nullptr), nullptr, wide.data(), SW_SHOW);
}
