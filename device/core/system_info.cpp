// System parameters and the running program's own path.
#include "host_errors.h"
#include "host_libraries.h"
#include "module_table.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>
#include <device/modules.h>
#include <device/process.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace device::detail {
namespace {

constexpr std::u16string_view k_default_module = u"\\Program Files\\Quor\\Parvela\\Parvela.exe";

struct ModulePath {
    std::mutex lock;
    std::optional<std::u16string> path;
};

ModulePath& module_path()
{
    static ModulePath instance;
    return instance;
}

} // namespace

std::u16string program_path()
{
    auto& m = module_path();
    std::lock_guard guard(m.lock);
    if (m.path)
        return *m.path;
    if (char const* env = std::getenv("DEVICE_MODULE"); env && *env)
        return to_utf16(env);
    return std::u16string(k_default_module);
}

namespace {

// Copies text and its terminator into a buffer of `chars` units; false when it does not fit
// (the buffer then holds as much as fits, terminated).
bool copy_terminated(std::u16string_view text, LPWSTR out, DWORD chars)
{
    if (chars == 0)
        return false;
    auto n = std::min<std::size_t>(text.size(), chars - 1);
    text.copy(out, n);
    out[n] = 0;
    return n == text.size();
}

} // namespace
} // namespace device::detail

using namespace device::detail;

void device::set_module_path(const std::u16string& device_path)
{
    auto& m = module_path();
    std::lock_guard guard(m.lock);
    if (device_path.empty())
        m.path.reset();
    else
        m.path = device_path;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD chars)
{
    if (enter("GetModuleFileNameW") || (!out && chars > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path;
    if (!module) {
        path = program_path();
    } else {
        auto index = module_index(module);
        if (index < k_module_count) {
            path = u"\\Windows\\" + std::u16string(k_module_names[index]);
        } else if (!host_library_path(module, path)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    }
    if (!copy_terminated(path, out, chars)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return chars;
    }
    return static_cast<DWORD>(path.size());
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT)
{
    if (enter("SystemParametersInfoW"))
        return fail_with(ERROR_INVALID_PARAMETER);
    std::string text;
    if (action == SPI_GETPLATFORMTYPE)
        text = device::config("platform", "PocketPC");
    else if (action == SPI_GETOEMINFO)
        text = device::config("oem_info", "Parvela emulated phone");
    else
        return fail_with(ERROR_INVALID_PARAMETER);
    auto wide = to_utf16(text);
    if (!data)
        return fail_with(ERROR_INVALID_PARAMETER);
    // `param` is the buffer's size in bytes.
    if (!copy_terminated(wide, static_cast<LPWSTR>(data), param / sizeof(WCHAR))) {
        if (param >= sizeof(WCHAR))
            static_cast<LPWSTR>(data)[0] = 0;
        return fail_with(ERROR_INSUFFICIENT_BUFFER);
    }
    return TRUE;
}
