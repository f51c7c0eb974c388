// An emulated phone of the fuzz target's own, made in the temporary folder at start-up and
// removed at exit.
#pragma once

#include <device/control.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline std::string& device_root()
{
    static std::string root;
    return root;
}

inline void remove_device_root()
{
    device::set_root({});
    std::error_code ignored;
    std::filesystem::remove_all(device_root(), ignored);
}

// Makes and selects the phone; aborts when it cannot.
inline void use_own_device(std::string const& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("parvela-fuzz-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()) || !device::init_root(pattern))
        std::abort();
    device_root() = pattern;
    device::set_root(pattern);
    std::atexit(remove_device_root);
}

} // namespace fuzz
