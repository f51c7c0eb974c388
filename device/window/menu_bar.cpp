// The shell's menu bar (aygshell): one owned top-level window per parent at the bottom of the
// screen, which keeps the soft-key overrides its parent asks for. Full-screen state is kept here
// too: it is the shell's business, and only remembered.
#include "core.h"
#include "shell_metrics.h"

#include "../core/state.h"
#include "../display/screen.h"

#include <device/aygshell.h>

using namespace device::detail;

namespace device::detail {

namespace {

int scaled(char const* key, int fallback)
{
    auto values = config_snapshot();
    long long dpi = config_int(*values, "dpi", 192);
    long long base = config_int(*values, key, fallback);
    if (dpi <= 0 || base < 0)
        return fallback;
    return int((base * dpi + 48) / 96);
}

} // namespace

int menu_bar_pixels() { return scaled("menu_bar_height", 26); }
int sip_pixels() { return scaled("sip_height", 80); }

} // namespace device::detail

namespace {

constexpr char16_t menu_bar_class[] = u"menu_worker";

LRESULT menu_bar_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != SHCMBM_OVERRIDEKEY)
        return DefWindowProcW(window, message, wparam, lparam);
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto bar = find_window_locked(window);
    if (!bar)
        return 0;
    auto key = static_cast<UINT>(wparam & 0xFF);
    WORD mask = LOWORD(std::uintptr_t(lparam));
    WORD bits = HIWORD(std::uintptr_t(lparam));
    WORD previous = bar->key_overrides[key];
    bar->key_overrides[key] = WORD((previous & ~mask) | (bits & mask));
    return previous;
}

} // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (enter("SHCreateMenuBar"))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !is_window_of_process(info->hwndParent))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (SHFindMenuBar(info->hwndParent))
        return SetLastError(ERROR_ALREADY_EXISTS), FALSE;
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = menu_bar_procedure;
    window_class.lpszClassName = menu_bar_class;
    RegisterClassW(&window_class); // already there after the first bar
    auto screen = screen_size();
    int height = menu_bar_pixels();
    DWORD style = (info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE;
    HWND bar = CreateWindowExW(0, menu_bar_class, u"", style, 0, screen.height - height, screen.width, height, nullptr,
        nullptr, info->hInstRes, nullptr);
    if (!bar)
        return FALSE;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto parent = find_window_locked(info->hwndParent);
        auto made = find_window_locked(bar);
        if (!parent || !made)
            return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
        made->owner = info->hwndParent;
        parent->menu_bar = bar;
    }
    info->hwndMB = bar;
    return TRUE;
}

HWND SHFindMenuBar(HWND parent)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(parent);
    if (!window || !window->menu_bar || !find_window_locked(window->menu_bar))
        return nullptr;
    return window->menu_bar;
}

BOOL SHFullScreen(HWND handle, DWORD state_bits)
{
    if (enter("SHFullScreen"))
        return FALSE;
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(handle);
    if (!window)
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    window->full_screen = state_bits;
    return TRUE;
}
