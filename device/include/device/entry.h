// The start of a phone program: what the phone's loader does before WinMain. The program's
// `main` hands its arguments over and gets WinMain's result as its exit code.
#pragma once

#include <device/base.h>

namespace device {

using WinMainFunction = int (*)(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show_command);

// Calls win_main with the program's command line (the text behind its name) exactly as the
// starter gave it, when a launcher of the device started it; else the arguments joined by
// blanks. The show command is SW_SHOW.
int run_win_main(int argc, char** argv, WinMainFunction win_main);

} // namespace device
