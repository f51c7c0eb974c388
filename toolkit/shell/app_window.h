// The main-window host: the program's one top-level window and the message pump that long work
// runs between its steps. The window procedure hands what it does not handle itself to the
// attached contact notifier, then to the default procedure.
#pragma once

#include <toolkit/shell/contact_notifier.h>

#include <foundation/platform/singleton.h>

#include <device/window.h>

#include <string>

class AppWindow : public Singleton<AppWindow> {
public:
    // Registers the window class "DravellClass_" + name and creates the main window titled name.
    explicit AppWindow(std::u16string const& name);
    ~AppWindow();

    HWND main_window() const { return m_main_window; }
    std::u16string const& class_name() const { return m_class_name; }

    // Dispatches what is queued, stopping after the frame timer's message. A WM_QUIT is posted
    // again and ends the pump, so that the run loop ends once the long work is over.
    void pump_messages();

    // Keeps the notifier (not owned) and opens it on the main window.
    void attach_contact_notifier(ContactNotifier& notifier);
    // Forgets the notifier when it is the attached one; its owner calls this before it goes.
    void detach_contact_notifier(ContactNotifier const& notifier);

    LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    static LRESULT static_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::u16string m_class_name;
    std::u16string m_title;
    HWND m_main_window { nullptr };
    ContactNotifier* m_contact_notifier { nullptr };
    MSG m_msg {};
};
