// The exit codes of the programs `device launch` starts: a watcher process of its own waits for
// each and leaves its code in system/run/ for `device close`.
#pragma once

#include <optional>
#include <string>

namespace device::tool {

// system/run/watched-PID, there while the watcher waits for the program.
std::string watch_marker_path(int pid);
// system/run/exit-PID, the code the program ended with, written by its watcher.
std::string exit_code_path(int pid);

// The program's exit code once its watcher has written it (the file is then removed); none
// while it runs, and for a program no watcher waits for.
std::optional<int> take_exit_code(int pid);

} // namespace device::tool
