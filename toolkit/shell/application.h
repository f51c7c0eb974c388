// The one application object: it owns the main-window host and lets long work on the main thread
// serve the window's messages.
#pragma once

#include <toolkit/shell/app_window.h>

#include <foundation/platform/singleton.h>

#include <memory>
#include <string>

class Application : public Singleton<Application> {
public:
    explicit Application(std::u16string const& name);
    ~Application();

    AppWindow& window() { return *m_window; }
    // The window host's pump, for long work on the main thread.
    void pump_messages() { m_window->pump_messages(); }

private:
    std::u16string m_name;
    std::unique_ptr<AppWindow> m_window;
};
