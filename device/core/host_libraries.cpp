// Library files: a device path resolves to a host shared library, opened with dlopen. The library
// carries its own copy of the platform, which finds the device root and the program's path in the
// environment on first use: both are set just before it loads.
#include "host_libraries.h"

#include "paths.h"
#include "state.h"
#include "utf.h"

#include <device/modules.h>

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace device::detail {
namespace {

struct HostLibrary {
    void* library { nullptr };
    std::string host;
    std::u16string device_path;
    int references { 0 };
};

struct HostLibraries {
    std::mutex lock;
    std::map<std::uintptr_t, HostLibrary> loaded; // by handle value
    std::uintptr_t next { 0 };
};

HostLibraries& libraries()
{
    static HostLibraries instance;
    return instance;
}

// Handles of library files lie far above those of the built-in modules, in steps of 0x100.
constexpr std::uintptr_t k_first_handle = 0x40000000;

HostLibrary* find(HostLibraries& s, HMODULE module)
{
    auto it = s.loaded.find(reinterpret_cast<std::uintptr_t>(module));
    return it == s.loaded.end() ? nullptr : &it->second;
}

// dlsym also searches what the library links (the C library, say): only its own exports count.
bool defined_in(void* library, void* address)
{
    Dl_info info {};
    link_map* map = nullptr;
    if (::dladdr(address, &info) == 0 || ::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return false;
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase) == static_cast<std::uintptr_t>(map->l_addr);
}

} // namespace

HMODULE load_host_library(std::u16string_view device_path)
{
    ResolvedPath resolved;
    DWORD error = resolve_path(device_path, resolved);
    if (error != 0) {
        SetLastError(error == ERROR_INVALID_NAME ? ERROR_INVALID_NAME : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    struct stat info {};
    if (!resolved.exists || resolved.is_directory || ::stat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    char* real = ::realpath(resolved.host.c_str(), nullptr);
    std::string host = real ? real : resolved.host;
    std::free(real);

    auto& s = libraries();
    std::lock_guard guard(s.lock);
    for (auto& [handle, library] : s.loaded) {
        if (library.host == host) {
            ++library.references;
            return reinterpret_cast<HMODULE>(handle);
        }
    }
    // What the library's own platform reads when it first needs them.
    ::setenv("DEVICE_ROOT", current_root().c_str(), 1);
    ::setenv("DEVICE_MODULE", to_utf8(program_path()).c_str(), 1);
    void* library = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto handle = k_first_handle + 0x100 * s.next++;
    s.loaded[handle] = HostLibrary { library, host, device_path_of(resolved.components), 1 };
    return reinterpret_cast<HMODULE>(handle);
}

bool free_host_library(HMODULE module)
{
    auto& s = libraries();
    std::lock_guard guard(s.lock);
    auto* library = find(s, module);
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (--library->references == 0) {
        ::dlclose(library->library);
        s.loaded.erase(reinterpret_cast<std::uintptr_t>(module));
    }
    return true;
}

FARPROC host_library_proc(HMODULE module, LPCWSTR name)
{
    auto& s = libraries();
    std::lock_guard guard(s.lock);
    auto* library = find(s, module);
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::string symbol;
    auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value < 0x10000) {
        auto const* table = static_cast<EXPORT_ORDINAL const*>(::dlsym(library->library, EXPORT_ORDINALS_SYMBOL));
        for (; table && value != 0 && table->ordinal != 0; ++table) {
            if (table->ordinal == value && table->name) {
                symbol = table->name;
                break;
            }
        }
    } else {
        symbol = to_utf8(name);
    }
    void* address = symbol.empty() ? nullptr : ::dlsym(library->library, symbol.c_str());
    if (address && !defined_in(library->library, address))
        address = nullptr;
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

bool host_library_path(HMODULE module, std::u16string& out)
{
    auto& s = libraries();
    std::lock_guard guard(s.lock);
    auto* library = find(s, module);
    if (!library)
        return false;
    out = library->device_path;
    return true;
}

} // namespace device::detail
