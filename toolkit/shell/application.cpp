#include <toolkit/shell/application.h>

Application::Application(std::u16string const& name)
    : m_name(name)
    , m_window(std::make_unique<AppWindow>(name))
{
}

Application::~Application() { m_window.reset(); }
