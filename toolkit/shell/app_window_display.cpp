// The two display modes and the layout of the main window and its menu bar.
#include <toolkit/shell/app_window.h>

#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/platform/smartphone.h>

#include <device/gx.h>

#include <cstring>

void AppWindow::destroy_display() { m_display.reset(); }

void AppWindow::use_gdi_display(bool show_taskbar)
{
    m_gdi_mode = true;
    m_show_taskbar = show_taskbar;
    // While the native edit box is up it keeps the window as it is.
    if (m_focused_edit)
        return;
    if (m_application)
        m_application->set_dirty();
    destroy_display();
    if (m_main_window)
        SetTimer(m_main_window, frame_timer_id, frame_timer_ms, nullptr);
    update_layout();
}

void AppWindow::use_direct_display(int orientation)
{
    if (orientation == m_display_params.orientation && !m_gdi_mode)
        return;
    m_display_params.orientation = orientation;
    m_gdi_mode = false;
    destroy_display();
    // The edit box keeps GDI frames; the direct display comes when it closes.
    if (m_focused_edit)
        return;
    if (m_application)
        m_application->set_dirty();
    m_display = Display::Create(m_main_window, m_display_params);
    if (!m_display) {
        // Without the display the frames come from the GDI timer as before: the window keeps its
        // size and goes on painting.
        get_log() << u"Application::use_direct_display no display, GDI mode stays\n";
        m_gdi_mode = true;
        if (m_main_window)
            SetTimer(m_main_window, frame_timer_id, frame_timer_ms, nullptr);
        update_layout();
        return;
    }
    if (m_application && m_application->screens().empty())
        m_application->capture_desktop();
    if (m_main_window)
        KillTimer(m_main_window, frame_timer_id);
    if (!m_gapi_input_wanted)
        GXCloseInput();
    update_layout();
}

void AppWindow::set_gapi_input(bool on)
{
    if (on == m_gapi_input_wanted)
        return;
    m_gapi_input_wanted = on;
    if (!m_display)
        return;
    if (on)
        GXOpenInput();
    else
        GXCloseInput();
}

ScreenMetrics AppWindow::get_client_area() const
{
    ScreenMetrics area = m_metrics;
    if (!m_gdi_mode && !m_focused_edit) {
        area.screen_width = area.client_width = m_display_params.width;
        area.screen_height = area.client_height = m_display_params.height;
        area.orientation = m_display_params.orientation;
        return area;
    }
    int bottom = m_menu_bar_height;
    if (!static_capability_is_smartphone()) {
        SIPINFO sip;
        std::memset(&sip, 0, sizeof sip);
        sip.cbSize = sizeof sip;
        if (SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) && (sip.fdwFlags & SIPF_ON))
            bottom = area.screen_height - int(sip.rcVisibleDesktop.bottom);
    }
    if (m_show_taskbar) {
        area.client_left = 0;
        area.client_top = m_menu_bar_height; // the shell's top bar is taken to be as high as the menu bar
    }
    area.client_width = area.screen_width - area.client_left;
    area.client_height = area.screen_height - bottom - area.client_top;
    return area;
}

void AppWindow::update_layout()
{
    if (!m_main_window)
        return;
    ScreenMetrics const area = get_client_area();
    HWND const bar = m_menu_bar_info.hwndMB;
    if (!m_gdi_mode && !m_focused_edit) {
        MoveWindow(m_main_window, 0, 0, area.screen_width, area.screen_height, TRUE);
        SHFullScreen(m_main_window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        if (bar)
            MoveWindow(bar, 0, area.screen_height, area.screen_width, m_menu_bar_height, FALSE);
        return;
    }
    MoveWindow(m_main_window, area.client_left, area.client_top, area.client_width, area.client_height, TRUE);
    SHFullScreen(m_main_window, (m_show_taskbar ? SHFS_SHOWTASKBAR : SHFS_HIDETASKBAR) | SHFS_SHOWSIPBUTTON);
    if (bar)
        MoveWindow(bar, 0, area.screen_height - m_menu_bar_height, area.screen_width, m_menu_bar_height, TRUE);
}

void AppWindow::resolution_changed()
{
    ScreenMetrics const fresh = get_screen_metrics();
    if (!same_screen_metrics(fresh, m_metrics)) {
        m_metrics = fresh;
        get_log() << u"Application::ResolutionChanged 2\n";
        if (m_application && m_application->delegate())
            m_application->delegate()->on_resolution_changed();
    }
    update_layout();
}
