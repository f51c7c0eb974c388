// The main window's procedure: frames, pen, keys and characters for the Application, activation
// and settings for the host, hand-overs from other starts. Every message but WM_CLOSE then goes
// to the contact notifier and the default procedure.
#include <toolkit/shell/app_window.h>

#include <toolkit/graphics/render_surface.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/shell/single_instance.h>

#include <foundation/log/log.h>
#include <foundation/platform/smartphone.h>
#include <foundation/text/number.h>

#include <device/gdi.h>
#include <device/modules.h>
#include <device/time.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr UINT menu_bar_id_newer_shell = 1117;
constexpr UINT menu_bar_id_older_shell = 117;

// Widens to 64 bits first, so one formatter serves window parameters of pointer size.
std::u16string decimal(std::intptr_t value) { return format_int64(std::int64_t(value)); }

// Decides which menu bar on_create asks for. A smartphone counts as newer without a version check;
// otherwise the major version must be 5 or more. A failed GetVersionExW counts as the older shell.
bool newer_shell()
{
    if (static_capability_is_smartphone())
        return true;
    OSVERSIONINFOW version;
    std::memset(&version, 0, sizeof version);
    // GetVersionExW fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwMajorVersion >= 5;
}

// A key line of the log: "WM_KEYDOWN = 38(Up) lParam=1 ticks=1234".
void log_key(char16_t const* what, WPARAM wparam, LPARAM lparam, int code)
{
    LogWriter& log = get_log();
    log << what << decimal(std::intptr_t(wparam)) << u"(";
    log_key_name(log, code);
    log << u")" << u" lParam=" << decimal(lparam) << u" ticks=" << format_int64(GetTickCount()) << u"\n";
}

} // namespace

// Handlers' results are not passed on: after a break the return value comes from DefWindowProcW,
// even for WM_CREATE. m_application can be null, as during creation, so the branches that use it
// test it first.
LRESULT AppWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The cross-thread message scheduler sees every message first.
    if (m_message_scheduler)
        m_message_scheduler->dispatch(message, wparam, lparam);
    switch (message) {
    case WM_CREATE:
        on_create(window);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        on_activate(wparam);
        break;
    case WM_PAINT:
        on_paint(window);
        break;
    case WM_CLOSE:
        // Without an application or a delegate nobody can refuse, so the window closes.
        // DestroyWindow sends WM_DESTROY before it returns, and that case posts the quit message.
        // Returning 0 keeps DefWindowProcW from destroying the window after a refusal.
        if (!m_application || !m_application->delegate() || m_application->delegate()->can_close())
            DestroyWindow(window);
        return 0;
    case WM_SETTINGCHANGE:
        if (wparam == SETTINGCHANGE_RESET || wparam == SPI_SETWORKAREA || wparam == SPI_SETSIPINFO)
            resolution_changed();
        break;
    case WM_COPYDATA:
        on_copy_data(lparam);
        break;
    case WM_HELP:
        if (m_application && m_application->delegate())
            m_application->delegate()->on_help();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        on_key(message, wparam, lparam);
        break;
    case WM_CHAR:
        on_char(wparam, lparam);
        break;
    case WM_TIMER:
        if (wparam == frame_timer_id)
            on_timer(window, wparam);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        on_pen(message, lparam);
        break;
    case WM_HOTKEY:
        on_hotkey(wparam, lparam);
        break;
    case WM_HANDOVER:
        on_handover();
        break;
    default:
        break;
    }
    if (m_contact_notifier)
        m_contact_notifier->on_pim_notification(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT AppWindow::on_create(HWND window)
{
    // Inside CreateWindowExW: the window exists, the Application does not hold the host yet.
    if (!m_main_window)
        m_main_window = window;
    std::memset(&m_menu_bar_info, 0, sizeof m_menu_bar_info);
    m_menu_bar_info.cbSize = sizeof m_menu_bar_info;
    m_menu_bar_info.hwndParent = window;
    m_menu_bar_info.dwFlags = SHCMBF_EMPTYBAR;
    m_menu_bar_info.nToolBarId = newer_shell() ? menu_bar_id_newer_shell : menu_bar_id_older_shell;
    m_menu_bar_info.hInstRes = GetModuleHandleW(nullptr);
    if (SHCreateMenuBar(&m_menu_bar_info)) {
        HWND const bar = SHFindMenuBar(window);
        // The low word says which bits to change and the high word gives their new values, so
        // equal halves turn both on. The two soft keys then arrive here as key messages instead of
        // being used up by the menu bar.
        LPARAM const both = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
        SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_F1, both);
        SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_F2, both);
        RECT rect {};
        if (GetWindowRect(bar, &rect))
            m_menu_bar_height = int(rect.bottom - rect.top);
    }
    // Comes after the measuring above; m_menu_bar_height keeps its earlier value when the bar
    // could not be made or measured.
    update_layout();
    return 0;
}

void AppWindow::on_activate(WPARAM wparam)
{
    AppDelegate* const delegate = m_application ? m_application->delegate() : nullptr;
    if (LOWORD(wparam) == WA_INACTIVE) {
        m_inactive = true;
        if (delegate)
            delegate->on_deactivated();
        return;
    }
    update_layout();
    // Either flag stops on_timer, so both are cleared to let frames run again.
    m_inactive = false;
    m_idle = false;
    if (delegate)
        delegate->on_activated();
}

void AppWindow::on_paint(HWND window)
{
    PAINTSTRUCT paint;
    std::memset(&paint, 0, sizeof paint);
    // BeginPaint and EndPaint run even when there is nothing to draw: they mark the window as
    // painted, and without that Windows would keep sending WM_PAINT.
    HDC const dc = BeginPaint(window, &paint);
    ScreenMetrics const area = get_client_area();
    // The buffer is kept between frames and replaced when the client area changes, as from 240x320
    // to 320x240. The old one is freed first so that the two do not take memory together. If
    // creation fails, nothing is drawn and the next paint tries again.
    if (!m_gdi_back_buffer || m_gdi_back_buffer->width != area.client_width
        || m_gdi_back_buffer->height != area.client_height) {
        m_gdi_back_buffer.reset();
        m_gdi_back_buffer = create_gdi_pixel_buffer(area.client_width, area.client_height);
    }
    if (m_gdi_back_buffer && m_application) {
        RenderSurface view(*m_gdi_back_buffer);
        m_application->paint(view);
        BitBlt(dc, 0, 0, area.client_width, area.client_height, m_gdi_back_buffer->dc(), 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
}

void AppWindow::on_timer(HWND window, WPARAM)
{
    // While any of these holds, the timer neither ticks nor repaints. frame_step comes after the
    // test, so skipped timer messages do not reach it.
    if (m_inactive || m_idle || m_display || !m_application)
        return;
    double const dt = frame_step(tick_count_ms());
    m_application->tick(dt);
    // FALSE leaves out the background erase, which could flicker; on_paint copies a picture of the
    // whole client area anyway.
    InvalidateRect(window, nullptr, FALSE);
}

void AppWindow::on_key(UINT message, WPARAM wparam, LPARAM lparam)
{
    bool const down = message == WM_KEYDOWN;
    m_idle = false;
    KeyEvent event = key_event_from_message(wparam, lparam, down);
    if (!down)
        event.first = true;
    log_key(down ? u"WM_KEYDOWN = " : u"WM_KEYUP = ", wparam, lparam, event.key);
    if (!m_application)
        return;
    AppDelegate* const delegate = m_application->delegate();
    // A non-zero answer from the delegate uses the key up. dispatch_key then does not see it, so
    // such a digit is not remembered for emergency dialling.
    if (!delegate || delegate->on_key(event) == 0)
        m_application->dispatch_key(event);
}

void AppWindow::on_hotkey(WPARAM wparam, LPARAM lparam)
{
    m_idle = false;
    KeyEvent event;
    // The high word is the virtual key and the low word the modifiers: lParam 0x00260000 is key
    // 0x26 with no modifier bits, hence a press. Hot keys skip the delegate's on_key.
    event.key = key_code_from_virtual_key(HIWORD(std::uintptr_t(lparam)));
    event.down = (std::uintptr_t(lparam) & MOD_KEYUP) == 0;
    event.first = true;
    log_key(u"WM_HOTKEY = ", wparam, lparam, event.key);
    if (m_application)
        m_application->dispatch_key(event);
}

void AppWindow::on_char(WPARAM wparam, LPARAM lparam)
{
    char16_t const character = char16_t(wparam);
    get_log() << u"WM_CHAR=" << std::u16string(1, character) << u" lParam=" << decimal(lparam)
              << u" ticks=" << format_int64(GetTickCount()) << u"\n";
    // Control characters such as backspace (8) and Enter (13) are logged but not passed on as
    // text.
    if (wparam > 31 && m_application)
        m_application->on_char(std::u16string(1, character));
}

int AppWindow::pen_time() const
{
    // While recording, the time runs at the recording's pace.
    return m_recorder ? FrameRecorder::pen_time(m_msg.time) : int(m_msg.time);
}

// A press is delivered at once, but a lift only stores its position and gives up the capture. The
// release event is built in one place, the WM_CAPTURECHANGED case, so a normal lift and a capture
// lost to another window both end the press there.
void AppWindow::on_pen(UINT message, LPARAM lparam)
{
    int const time = pen_time();
    switch (message) {
    case WM_MOUSEMOVE: {
        m_idle = false;
        PenEvent const event = pen_event_from_message(lparam, time, false, false);
        m_last_pen_event.x = event.x;
        m_last_pen_event.y = event.y;
        if (m_recorder)
            m_recorder->on_pen_move(event.x, event.y);
        if (m_application)
            m_application->on_pen_move(event);
        return;
    }
    case WM_LBUTTONDOWN: {
        // Until a lift overwrites it, this marker tells WM_CAPTURECHANGED that the capture went
        // away with the pen still down.
        m_button_up_point = { pen_not_lifted, pen_not_lifted };
        SetCapture(m_main_window);
        m_idle = false;
        PenEvent const event = pen_event_from_message(lparam, time, true, false);
        m_last_pen_event = event;
        if (m_recorder)
            m_recorder->on_pen_press(event);
        if (m_application)
            m_application->on_pen_button(event);
        return;
    }
    case WM_LBUTTONUP: {
        PenEvent const lifted = pen_event_from_message(lparam, time, false, false);
        // Must be stored before ReleaseCapture, which runs the WM_CAPTURECHANGED case before it
        // returns.
        m_button_up_point = { lifted.x, lifted.y };
        m_last_pen_event.x = lifted.x;
        m_last_pen_event.y = lifted.y;
        m_last_pen_event.down = false;
        if (m_recorder)
            m_recorder->on_pen_lift(lifted.x, lifted.y);
        ReleaseCapture(); // sends WM_CAPTURECHANGED, which delivers the release
        return;
    }
    case WM_CAPTURECHANGED: {
        m_idle = false;
        PenEvent event;
        event.x = int(m_button_up_point.x);
        event.y = int(m_button_up_point.y);
        event.time = time;
        event.down = false;
        // After a lift at (52, 61) the event carries that point and cancelled is false. If the
        // capture was taken away first, both coordinates still hold pen_not_lifted and cancelled
        // is true; x and y are then no position.
        event.cancelled = m_button_up_point.x == pen_not_lifted && m_button_up_point.y == pen_not_lifted;
        if (m_application)
            m_application->on_pen_button(event);
        return;
    }
    default:
        return;
    }
}

void AppWindow::on_copy_data(LPARAM lparam)
{
    auto const* record = reinterpret_cast<COPYDATASTRUCT const*>(lparam);
    if (!record || record->dwData != 0)
        return;
    // cbData counts bytes: 10 bytes give 5 characters, and an odd last byte is dropped. The length
    // comes from here, so no terminator is needed.
    std::size_t const chars = record->cbData / sizeof(char16_t);
    if (chars > 0 && !record->lpData)
        return;
    std::u16string line;
    // Copied because the sender's data is valid only while WM_COPYDATA is being handled.
    if (chars > 0)
        line.assign(static_cast<char16_t const*>(record->lpData), chars);
    if (line == command_line_empty)
        line.clear();
    m_queued_command_lines.push_back(line);
    // Posted rather than called, so the sender, which waits for WM_COPYDATA to be handled, is not
    // held up by the delegate.
    PostMessageW(m_main_window, WM_HANDOVER, 0, 0);
}

void AppWindow::on_handover()
{
    if (m_queued_command_lines.empty())
        return;
    // Taken off the queue before the delegate runs, so a hand-over handled inside that call finds
    // only the lines still waiting.
    std::u16string const line = m_queued_command_lines.back();
    m_queued_command_lines.pop_back();
    if (m_application && m_application->delegate())
        m_application->delegate()->on_other_instance_started(line);
}
