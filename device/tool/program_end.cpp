#include "program_end.h"

#include <device/control.h>

#include <cstdio>
#include <fstream>

namespace device::tool {

std::string watch_marker_path(int pid) { return device::root() + "/system/run/watched-" + std::to_string(pid); }
std::string exit_code_path(int pid) { return device::root() + "/system/run/exit-" + std::to_string(pid); }

std::optional<int> take_exit_code(int pid)
{
    auto const path = exit_code_path(pid);
    std::ifstream in(path);
    int code = 0;
    if (!(in >> code))
        return std::nullopt;
    in.close();
    std::remove(path.c_str());
    return code;
}

} // namespace device::tool
