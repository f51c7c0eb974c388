// One running copy of the program. A second start finds the running copy's main window (class
// "DravellClass_" + program name), hands it the command line with WM_COPYDATA and ends. A named
// mutex of the class name orders starts: a copy holds it from its check until its main window
// exists, so a start made meanwhile waits for that window. A copy that dies holding it leaves it
// abandoned, which the next wait takes.
#pragma once

#include <device/window.h>

#include <string>

// The hand-over text for an empty command line.
constexpr char16_t const command_line_empty[] = u"%CommandLineEmpty%";

// True when a running copy took the command line (or a dialog of the program was brought to the
// front, or the running copy did not answer within 5 s, which is logged): the caller ends at once
// with exit code 0. The mutex is released before the hand-over, so a hung copy holds up no later
// start. Otherwise the caller goes on holding the mutex.
bool show_running_instance_open_bracket(std::u16string const& command_line, std::u16string const& program_name);
// The EnumWindows callback of the check.
BOOL EnumProc(HWND window, LPARAM parameter);
// Releases and closes the mutex when it is held; harmless otherwise.
void release_instance_mutex();

// The window class of the program's main window.
std::u16string main_class_name(std::u16string const& program_name);
