// The input panel (SIP): up or down for the whole phone (system/run/sip), docked above the menu
// bar; a change tells every top-level window of the phone with WM_SETTINGCHANGE(SPI_SETSIPINFO).
// SIP_DOWN lowers it after a short delay that a SIP_UP cancels, so moving the focus from one
// edit to another keeps it up.
#include "input_panel.h"

#include "core.h"
#include "directory.h"
#include "shell_metrics.h"

#include "../core/letter_case.h"
#include "../core/state.h"
#include "../display/screen.h"

#include <device/aygshell.h>

#include <fstream>
#include <mutex>

using namespace device::detail;

namespace {

constexpr UINT sip_down_delay_ms = 100;

std::string sip_path()
{
    auto dir = system_dir();
    return dir.empty() ? dir : dir + "/run/sip";
}

// The pending lowering's thread timer (0: none), of the thread that asked.
std::mutex g_pending_lock;
UINT_PTR g_pending = 0;

void cancel_pending()
{
    UINT_PTR pending = 0;
    {
        std::lock_guard held(g_pending_lock);
        pending = g_pending;
        g_pending = 0;
    }
    if (pending)
        KillTimer(nullptr, pending);
}

void lower_now(HWND, UINT, UINT_PTR, DWORD)
{
    cancel_pending();
    set_sip(false);
}

void lower_later()
{
    cancel_pending();
    UINT_PTR id = SetTimer(nullptr, 0, sip_down_delay_ms, lower_now);
    std::lock_guard held(g_pending_lock);
    g_pending = id;
}

LRESULT hidden_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

bool has_sip_pref_sibling(HWND edit)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto window = find_window_locked(edit);
    if (!window || !window->parent)
        return false;
    for (auto const& [value, other] : state.windows) {
        if (!other->destroyed && other->parent == window->parent && other->window_class->folded == fold(u"SIPPREF"))
            return true;
    }
    return false;
}

} // namespace

namespace device::detail {

RECT input_panel_rect()
{
    auto screen = screen_size();
    int bar = menu_bar_pixels();
    return RECT { 0, screen.height - bar - sip_pixels(), screen.width, screen.height - bar };
}

bool sip_is_up()
{
    auto path = sip_path();
    if (path.empty())
        return false;
    std::ifstream in(path);
    char c = '0';
    return in.get(c) && c == '1';
}

void set_sip(bool up)
{
    auto path = sip_path();
    if (path.empty() || sip_is_up() == up)
        return;
    {
        std::ofstream out(path, std::ios::trunc);
        out << (up ? '1' : '0');
    }
    for (auto const& entry : directory_list()) {
        if (!entry.parent)
            PostMessageW(handle_of(entry.handle), WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    }
}

void sip_pref_focus_changed(HWND edit, bool gained)
{
    if (!has_sip_pref_sibling(edit))
        return;
    if (gained) {
        cancel_pending();
        set_sip(true);
    } else {
        lower_later();
    }
}

} // namespace device::detail

BOOL SHSipInfo(UINT action, UINT, void* data, UINT)
{
    if (enter("SHSipInfo"))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto* info = static_cast<SIPINFO*>(data);
    if (!info || info->cbSize != sizeof(SIPINFO))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (action == SPI_SETSIPINFO) {
        cancel_pending();
        set_sip((info->fdwFlags & SIPF_ON) != 0);
        return TRUE;
    }
    if (action != SPI_GETSIPINFO)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    auto screen = screen_size();
    int bar = menu_bar_pixels();
    bool on = sip_is_up();
    RECT panel = input_panel_rect();
    info->fdwFlags = SIPF_DOCKED | (on ? SIPF_ON : SIPF_OFF);
    info->rcSipRect = panel;
    info->rcVisibleDesktop = RECT { 0, bar, screen.width, on ? panel.top : screen.height - bar };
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
    if (state == SIP_UP) {
        cancel_pending();
        set_sip(true);
    } else if (state == SIP_DOWN) {
        lower_later();
    } else if (state == SIP_FORCEDOWN) {
        cancel_pending();
        set_sip(false);
    } else if (state == SIP_UNCHANGED) {
        cancel_pending();
    }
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
