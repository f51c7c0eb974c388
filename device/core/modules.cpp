// LoadLibraryW / GetProcAddressW over the built-in module table, with reference counts and the
// test controls that make a module or an export missing.
#include "module_table.h"

#include "host_libraries.h"

#include "letter_case.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>
#include <device/modules.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace device::detail {
namespace {

struct ModuleState {
    std::mutex lock;
    std::vector<int> references = std::vector<int>(k_module_count, 0);
    std::set<std::u16string> removed_modules;               // folded names
    std::set<std::pair<std::u16string, std::string>> removed_exports; // folded module, export ("#7" or name)
};

ModuleState& state()
{
    static ModuleState instance;
    return instance;
}

// Module handles are small distinct values derived from the table index: never null and never
// a real address.
HMODULE handle_of(std::size_t index) { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10000 + index * 0x100)); }

} // namespace

std::size_t module_index(HMODULE module)
{
    auto value = reinterpret_cast<std::uintptr_t>(module);
    if (value < 0x10000 || (value - 0x10000) % 0x100 != 0)
        return k_module_count;
    auto index = (value - 0x10000) / 0x100;
    return index < k_module_count ? index : k_module_count;
}

namespace {

std::u16string file_name_part(std::u16string_view path)
{
    auto slash = path.find_last_of(u"\\/");
    return fold(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

} // namespace
} // namespace device::detail

using namespace device::detail;

HMODULE LoadLibraryW(LPCWSTR path)
{
    if (enter("LoadLibraryW") || !path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto name = file_name_part(path);
    {
        auto& s = state();
        std::lock_guard guard(s.lock);
        for (std::size_t i = 0; i < k_module_count; ++i) {
            if (k_module_names[i] == name) {
                if (s.removed_modules.count(name)) {
                    SetLastError(ERROR_MOD_NOT_FOUND);
                    return nullptr;
                }
                ++s.references[i];
                return handle_of(i);
            }
        }
    }
    return load_host_library(path);
}

BOOL FreeLibrary(HMODULE module)
{
    auto index = module_index(module);
    if (index == k_module_count) {
        if (enter("FreeLibrary")) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return free_host_library(module) ? TRUE : FALSE;
    }
    auto& s = state();
    std::lock_guard guard(s.lock);
    if (enter("FreeLibrary") || index == k_module_count || s.references[index] == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --s.references[index];
    return TRUE;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name)
{
    auto index = module_index(module);
    auto& s = state();
    std::lock_guard guard(s.lock);
    if (enter("GetProcAddressW")) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (index == k_module_count)
        return host_library_proc(module, name);
    if (s.references[index] == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!name) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto module_name = k_module_names[index];
    auto value = reinterpret_cast<std::uintptr_t>(name);
    bool by_ordinal = value < 0x10000;
    std::u16string wanted = by_ordinal ? std::u16string() : std::u16string(name);
    std::string key = by_ordinal ? "#" + std::to_string(value) : to_utf8(wanted);
    if (s.removed_exports.count({ std::u16string(module_name), key })) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    for (std::size_t i = 0; i < k_module_export_count; ++i) {
        auto const& e = k_module_exports[i];
        if (e.module != module_name || !e.address)
            continue;
        bool match = by_ordinal ? e.ordinal == value && e.ordinal != 0 : !e.name.empty() && e.name == wanted;
        if (!match)
            continue;
        // An export removed under its other identity is missing too.
        std::string other = by_ordinal ? to_utf8(e.name) : "#" + std::to_string(e.ordinal);
        if (s.removed_exports.count({ std::u16string(module_name), other }))
            break;
        return e.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

void device::remove_module(const std::u16string& name)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.removed_modules.insert(file_name_part(name));
}

void device::remove_export(const std::u16string& module, const std::string& export_name)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.removed_exports.insert({ file_name_part(module), export_name });
}

void device::restore_modules()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.removed_modules.clear();
    s.removed_exports.clear();
}

HMODULE GetModuleHandleW(LPCWSTR module_name)
{
    if (!module_name)
        return reinterpret_cast<HMODULE>(std::uintptr_t(0x00010000 - 0x1000)); // the program's own
    auto name = file_name_part(module_name);
    auto& s = state();
    std::lock_guard guard(s.lock);
    for (std::size_t i = 0; i < k_module_count; ++i) {
        if (k_module_names[i] == name && s.references[i] > 0 && !s.removed_modules.count(name))
            return handle_of(i);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
