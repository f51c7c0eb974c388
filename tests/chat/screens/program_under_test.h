// The program the end-to-end chat tests drive, in one place: today the chat test host linked into
// the installed folder; the real program later, by changing program_under_test.cpp alone.
#pragma once

#include "support/test_device.h"

#include <string>
#include <vector>

namespace test {

// The device path of the program under test, in the program's folder so that "%app_path%" finds
// the skins, the languages and the smileys.
std::string const& program_path();
// The host path of the program's log (UTF-16LE) on this phone.
std::string program_log(TemporaryDevice const& device);
// Installs the build's install folder on the phone, puts the program under test into it and turns
// its log on; false when a step failed.
bool install_program(TemporaryDevice const& device);
// Starts the program on the phone with these arguments (`device launch`); its process id, or -1
// when it did not start.
int launch_program(TemporaryDevice const& device, std::vector<std::string> const& args);

// Waits until the screen rests (no frame presented for 150 ms, looked at every 10 ms up to ten
// seconds): transitions are over. False when it never rested.
bool wait_for_rest();

} // namespace test
