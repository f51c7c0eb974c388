// The contacts' side of the main window: opened once on the window, it then sees every message
// that reaches the window's default handling and picks out the contact change notices.
#pragma once

#include <device/window.h>

class ContactNotifier {
public:
    virtual ~ContactNotifier() = default;

    // Asks for the change notices on this window; false when they cannot be had.
    virtual bool open_contacts(HWND window) = 0;
    // Every message of the window's default path; the result is ignored.
    virtual LRESULT on_pim_notification(UINT message, WPARAM wparam, LPARAM lparam) = 0;
};
