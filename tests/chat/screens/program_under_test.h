// The installed Parvela.exe as the end-to-end chat tests drive it, in one place: its path, its
// log, its install and its start.
#pragma once

#include "support/test_device.h"

#include <string>
#include <vector>

namespace test {

// The device path of the program, in the install folder so that "%app_path%" finds the skins, the
// languages and the smileys, and where the new-message notification starts it.
std::string const& program_path();
// The host path of the program's log (UTF-16LE) on this phone.
std::string program_log(TemporaryDevice const& device);
// The log's text as UTF-8; empty when there is none yet.
std::string program_log_text(TemporaryDevice const& device);
// How many times the log holds the text.
int log_count(TemporaryDevice const& device, std::string const& text);
// Waits (as a user would, up to 30 s) until the log holds the text `count` times.
bool wait_for_log(TemporaryDevice const& device, std::string const& text, int count = 1);
// Installs the build's install folder on the phone and turns the program's log on; false when a
// step failed.
bool install_program(TemporaryDevice const& device);
// Starts the program on the phone with these arguments (`device launch`); its process id, or -1
// when it did not start.
int launch_program(TemporaryDevice const& device, std::vector<std::string> const& args);
// Waits until the screen has not changed for 300 ms (`device settle`, up to 20 s): a transition
// or a tap's answer is over. False when it kept changing.
bool settle(TemporaryDevice const& device);
// Waits until the program's start step has run (its "start time2:" line, the `count`-th one
// since the log began) and the screen has settled: the chat list, or the chat of an "open:"
// start, is up and ready for the pen.
bool wait_until_started(TemporaryDevice const& device, int count = 1);

// Waits (up to 10 s) until the running program's focus window, its native edit box, holds exactly
// the text, as `device focus` shows it.
bool wait_for_focus_text(TemporaryDevice const& device, std::string const& text);

// Waits until the screen rests (no frame presented for 150 ms, looked at every 10 ms up to ten
// seconds): transitions are over. False when it never rested.
bool wait_for_rest();

} // namespace test
