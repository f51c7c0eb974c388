// An emulated phone of the fuzz target's own, made once and removed at exit, for targets whose
// code reaches the platform (the log reads its switch from the registry; files live on the phone).
#pragma once

#include <device/control.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline std::string& device_root()
{
    static std::string root;
    return root;
}

inline void remove_device()
{
    device::set_root({});
    std::error_code ignored;
    std::filesystem::remove_all(device_root(), ignored);
}

// Makes and selects the phone; ends the process when it cannot.
inline void make_device(char const* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("parvela-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()) || !device::init_root(pattern))
        std::abort();
    device_root() = pattern;
    device::set_root(pattern);
    std::atexit(remove_device);
}

} // namespace fuzz
