// The built-in modules and their exports. Adding an export is one line in module_table.cpp.
#pragma once

#include <device/base.h>

#include <string_view>

namespace device::detail {

struct ModuleExport {
    std::u16string_view module; // file name, lower case
    WORD ordinal;               // 0 when exported by name only
    std::u16string_view name;   // empty when exported by ordinal only
    FARPROC address;
};

extern const std::u16string_view k_module_names[];
extern const std::size_t k_module_count;
extern const ModuleExport k_module_exports[];
extern const std::size_t k_module_export_count;

// The table index of a module handle, or k_module_count when it is none.
std::size_t module_index(HMODULE module);

} // namespace device::detail
