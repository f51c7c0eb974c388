// The application controller's part in the toolkit: the window host and the screen stack call it
// for what only the program can decide. Every operation has a harmless default, so a controller
// overrides only what it needs.
#pragma once

#include <toolkit/shell/input_events.h>

#include <string>

class Element;

class AppDelegate {
public:
    // Another start handed over its command line; the default brings the window to the front.
    virtual void on_other_instance_started(std::u16string const& command_line);
    // WM_CLOSE destroys the window only when this is nonzero.
    virtual int can_close() { return 1; }
    // After the push; its result is Application::show_screen's.
    virtual int on_screen_shown(Element& screen);
    // Before the stack changes.
    virtual void on_screen_closed(Element& screen);
    virtual void on_resolution_changed() { }
    virtual void on_help() { }
    virtual void on_deactivated() { }
    virtual void on_activated() { }
    // Every key press and release first; nonzero consumes it.
    virtual int on_key(KeyEvent const& event);
    virtual ~AppDelegate() = default;
};
