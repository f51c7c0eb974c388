// The shell's special folders: where each CSIDL is on the phone's file system.
#pragma once

#include <string_view>

namespace device::detail {

struct SpecialFolder {
    int csidl;
    std::u16string_view path;
};

// Every folder made by a new root, including those with no CSIDL (csidl -1).
extern const SpecialFolder k_special_folders[10];

// The path of a CSIDL, or empty when the shell has none.
std::u16string_view special_folder(int csidl);

} // namespace device::detail
