#include <toolkit/shell/app_delegate.h>

#include <toolkit/shell/application.h>

void AppDelegate::on_other_instance_started(std::u16string const&)
{
    if (Application* application = Application::instance())
        application->bring_to_front();
}

int AppDelegate::on_screen_shown(Element&) { return 0; }

void AppDelegate::on_screen_closed(Element&) { }

int AppDelegate::on_key(KeyEvent const&) { return 0; }
