// The program's entry function: it hands the command line to a running copy when there is one,
// else builds the application, the display and the controller, runs the loop and tears both down.
#pragma once

#include <device/base.h>

// 0 after a normal run or a hand-over; 1 when a skin exception or another std::exception ended the
// run (logged as "WinMain: " + its name + " " + its text).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show_command);
