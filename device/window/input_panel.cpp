// The input panel (SIP): up or down for the process, docked above the menu bar; a change tells
// every top-level window of the process with WM_SETTINGCHANGE(SPI_SETSIPINFO).
#include "core.h"
#include "shell_metrics.h"

#include "../core/state.h"
#include "../display/screen.h"

#include <device/aygshell.h>

#include <atomic>
#include <vector>

using namespace device::detail;

namespace {

std::atomic<bool> g_sip_on { false };

void set_sip(bool on)
{
    if (g_sip_on.exchange(on) == on)
        return;
    std::vector<HWND> top_level;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        for (auto const& [value, window] : state.windows) {
            if (!window->destroyed && !window->parent)
                top_level.push_back(window->handle);
        }
    }
    for (HWND window : top_level)
        PostMessageW(window, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

LRESULT hidden_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

BOOL SHSipInfo(UINT action, UINT, void* data, UINT)
{
    if (enter("SHSipInfo"))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto* info = static_cast<SIPINFO*>(data);
    if (!info || info->cbSize != sizeof(SIPINFO))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (action == SPI_SETSIPINFO) {
        set_sip((info->fdwFlags & SIPF_ON) != 0);
        return TRUE;
    }
    if (action != SPI_GETSIPINFO)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto screen = screen_size();
    int bar = menu_bar_pixels();
    int panel = sip_pixels();
    bool on = g_sip_on.load();
    info->fdwFlags = SIPF_DOCKED | (on ? SIPF_ON : SIPF_OFF);
    info->rcSipRect = RECT { 0, screen.height - bar - panel, screen.width, screen.height - bar };
    info->rcVisibleDesktop = RECT { 0, bar, screen.width, screen.height - bar - (on ? panel : 0) };
    info->dwImDataSize = 0;
    info->pvImData = nullptr;
    return TRUE;
}

BOOL SHSipPreference(HWND window, SIPSTATE state)
{
    if (enter("SHSipPreference"))
        return FALSE;
    if (!is_window_of_process(window))
        return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    if (state == SIP_UP)
        set_sip(true);
    else if (state == SIP_DOWN || state == SIP_FORCEDOWN)
        set_sip(false);
    return TRUE;
}

BOOL SHInitExtraControls()
{
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = hidden_procedure;
    window_class.lpszClassName = u"SIPPREF";
    RegisterClassW(&window_class); // a second call finds it there
    return TRUE;
}
