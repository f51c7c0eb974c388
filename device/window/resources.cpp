// Icons and cursors: the program names them by id; nothing draws them here, so a handle is all
// there is to them.
#include "core.h"

namespace {

// Distinct non-null values that are never addresses.
constexpr std::uintptr_t icon_base = 0x20000;
constexpr std::uintptr_t arrow_cursor = 0x30000 + 32512;

} // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    if (!name)
        return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    auto value = reinterpret_cast<std::uintptr_t>(name);
    return reinterpret_cast<HICON>(icon_base + (value < 0x10000 ? value : 0xFFFF));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance || name != IDC_ARROW)
        return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    return reinterpret_cast<HCURSOR>(arrow_cursor);
}
