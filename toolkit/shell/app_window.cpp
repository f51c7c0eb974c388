#include <toolkit/shell/app_window.h>

#include <toolkit/graphics/render_surface.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/single_instance.h>

#include <foundation/log/log.h>
#include <foundation/platform/smartphone.h>
#include <foundation/registry/registry.h>
#include <foundation/text/number.h>

#include <device/com.h>
#include <device/gx.h>
#include <device/modules.h>
#include <device/sync.h>
#include <device/time.h>

namespace {

// The window host whose procedure the registered class calls; set while the host lives.
AppWindow* window_host = nullptr;

constexpr WORD icon_resource = 116;

void log_tick(char16_t const* what) { get_log() << format_int64(GetTickCount()) << what; }

} // namespace

double clamp(double value, double low, double high)
{
    if (value < low)
        return low;
    return value > high ? high : value;
}

std::uint32_t tick_count_ms() { return GetTickCount(); }

AppWindow::AppWindow(std::u16string const& name)
    : m_instance(GetModuleHandleW(nullptr))
    , m_class_name(main_class_name(name))
    , m_title(name)
{
    m_com_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    m_scheduler = std::make_unique<CActiveScheduler>(m_class_name, m_instance);
    m_message_scheduler = std::make_unique<MessageScheduler>();
    m_last_frame_tick = GetTickCount();
    if (!reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"SIPPreference", m_sip_preference))
        m_sip_preference = 0;
    m_recorder = FrameRecorder::switch_on();
    // A fatal error ends the process without this destructor: the recorder closes its archive then.
    if (m_recorder)
        m_recorder->set_fatal_error_hook();
    window_host = this;
    m_menu_bar_info = {};
    log_tick(u" Morvex 0\n");
    log_tick(u" Morvex 1\n");
    register_and_create();
}

void AppWindow::register_and_create()
{
    WNDCLASSW window_class {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &AppWindow::static_window_proc;
    window_class.hInstance = m_instance;
    window_class.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(icon_resource));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = m_class_name.c_str();
    log_tick(u" Morvex 2\n");
    if (RegisterClassW(&window_class) == 0) {
        // Without a window the run loop would wait for ever: it returns at once instead, and the
        // next start must not wait for a window that never comes.
        get_log() << u"AppWindow: RegisterClassW failed\n";
        release_instance_mutex();
        return;
    }
    log_tick(u" Morvex 3\n");
    m_metrics = get_screen_metrics();
    log_tick(u" Morvex 4\n");
    HWND const created = CreateWindowExW(0, m_class_name.c_str(), m_title.c_str(), WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
        m_metrics.screen_width, m_metrics.screen_height, nullptr, nullptr, m_instance, nullptr);
    m_main_window = created;
    if (m_main_window)
        m_message_scheduler->set_owner_window(m_main_window);
    log_tick(u" Morvex 5\n");
    release_instance_mutex();
    if (m_main_window)
        SetTimer(m_main_window, frame_timer_id, frame_timer_ms, nullptr);
}

AppWindow::~AppWindow()
{
    if (m_main_window)
        KillTimer(m_main_window, frame_timer_id);
    window_host = nullptr;
    m_contact_notifier = nullptr;
    if (m_recorder)
        m_recorder->clear_fatal_error_hook();
    m_recorder.reset(); // writes the archive's directory
    m_held_messages.clear();
    m_queued_command_lines.clear();
    m_gdi_back_buffer.reset();
    m_message_scheduler.reset();
    m_display.reset();
    m_scheduler.reset();
    release_instance_mutex();
    m_class_name.clear();
    m_title.clear();
    if (m_com_initialised)
        CoUninitialize();
    // The main window ends with the process.
}

bool AppWindow::held_by_pump(UINT message) const
{
    switch (message) {
    case WM_HANDOVER:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HOTKEY:
        return true;
    default:
        return false;
    }
}

void AppWindow::dispatch(MSG const& message)
{
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void AppWindow::dispatch_held_messages()
{
    // One at a time from the front: a held key may start long work whose pump holds more, which
    // then come after the ones already waiting. They were translated when held.
    while (!m_held_messages.empty()) {
        m_msg = m_held_messages.front();
        m_held_messages.erase(m_held_messages.begin());
        DispatchMessageW(&m_msg);
    }
}

int AppWindow::run()
{
    if (!m_main_window)
        return 0;
    for (;;) {
        dispatch_held_messages();
        if (m_inactive || m_idle || !m_display) {
            BOOL const fetched = GetMessageW(&m_msg, nullptr, 0, 0);
            if (fetched == 0)
                return fetched;
            if (fetched > 0)
                dispatch(m_msg);
        } else if (PeekMessageW(&m_msg, nullptr, 0, 0, PM_REMOVE)) {
            if (m_msg.message == WM_QUIT)
                return TRUE;
            dispatch(m_msg);
        } else {
            tick_frame(false);
            Sleep(10);
        }
    }
}

void AppWindow::pump_messages()
{
    while (PeekMessageW(&m_msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_msg.message == WM_QUIT) {
            PostQuitMessage(int(m_msg.wParam));
            return;
        }
        if (held_by_pump(m_msg.message)) {
            // Input and hand-overs would change the screens under the long work. A key is
            // translated now: its character comes next off the queue and is held after it, so
            // characters keep the order they were typed in.
            TranslateMessage(&m_msg);
            m_held_messages.push_back(m_msg);
            continue;
        }
        dispatch(m_msg);
        if (m_msg.message == WM_TIMER && m_msg.wParam == frame_timer_id)
            break;
    }
    tick_frame(true);
}

double AppWindow::frame_step(std::uint32_t now)
{
    double const dt = clamp(double(std::uint32_t(now - m_last_frame_tick)) * 0.001, 0.001, 0.1);
    m_last_frame_tick = now;
    return dt;
}

void AppWindow::tick_frame(bool from_pump)
{
    std::uint32_t const now = GetTickCount();
    if (now == m_last_frame_tick && from_pump)
        return;
    double dt = frame_step(now);
    if (m_recorder) {
        // The back buffer as the last frame left it, before this one is painted.
        if (m_display && m_display->begin_frame())
            m_recorder->record_frame(*m_display->back_buffer());
        dt = FrameRecorder::frame_step;
    }
    Application* const application = m_application;
    if (!application)
        return;
    application->tick(dt);
    if (!application->needs_repaint(true))
        return;
    if (!m_display || !m_display->begin_frame())
        return;
    RenderSurface view(*m_display->back_buffer());
    application->paint(view);
    // While recording, every frame is painted.
    if (m_recorder)
        application->set_dirty();
    m_display->swap(0);
}

void AppWindow::attach_contact_notifier(ContactNotifier* notifier)
{
    m_contact_notifier = notifier;
    if (notifier)
        notifier->open_contacts(m_main_window);
}

void AppWindow::detach_contact_notifier(ContactNotifier const& notifier)
{
    if (m_contact_notifier == &notifier)
        m_contact_notifier = nullptr;
}

LRESULT AppWindow::static_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (window_host)
        return window_host->window_proc(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}
