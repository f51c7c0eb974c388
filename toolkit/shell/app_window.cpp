#include <toolkit/shell/app_window.h>

#include <foundation/log/log.h>

namespace {

// The timer that paces frames while the GDI display is in use.
constexpr UINT_PTR frame_timer_id = 2;

} // namespace

AppWindow::AppWindow(std::u16string const& name)
    : m_class_name(u"DravellClass_" + name)
    , m_title(name)
{
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = &AppWindow::static_window_proc;
    window_class.lpszClassName = m_class_name.c_str();
    if (RegisterClassW(&window_class) == 0)
        get_log() << u"RegisterClassW failed " << static_cast<int>(GetLastError()) << u"\n";
    m_main_window = CreateWindowExW(0, m_class_name.c_str(), m_title.c_str(), WS_POPUP | WS_VISIBLE, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!m_main_window)
        get_log() << u"CreateWindowExW failed " << static_cast<int>(GetLastError()) << u"\n";
}

AppWindow::~AppWindow()
{
    m_contact_notifier = nullptr;
    if (m_main_window)
        DestroyWindow(m_main_window);
    UnregisterClassW(m_class_name.c_str(), nullptr);
}

void AppWindow::pump_messages()
{
    while (PeekMessageW(&m_msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m_msg.wParam));
            return;
        }
        TranslateMessage(&m_msg);
        DispatchMessageW(&m_msg);
        if (m_msg.message == WM_TIMER && m_msg.wParam == frame_timer_id)
            break;
    }
}

void AppWindow::attach_contact_notifier(ContactNotifier& notifier)
{
    m_contact_notifier = &notifier;
    notifier.open_contacts(m_main_window);
}

void AppWindow::detach_contact_notifier(ContactNotifier const& notifier)
{
    if (m_contact_notifier == &notifier)
        m_contact_notifier = nullptr;
}

LRESULT AppWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY && window == m_main_window) {
        m_main_window = nullptr;
        PostQuitMessage(0);
    }
    if (m_contact_notifier)
        m_contact_notifier->on_pim_notification(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT AppWindow::static_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (AppWindow* host = instance())
        return host->window_proc(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}
