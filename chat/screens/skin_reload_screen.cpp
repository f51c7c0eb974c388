/*
 * Carries a skin reload from the menu's handler over to a frame tick.
 */
#include <chat/screens/skin_reload_screen.h>

#include <toolkit/shell/application.h>

SkinReloadScreen::SkinReloadScreen(PropertiesImpl& properties)
    : SkinListener(properties)
{
}

SkinReloadScreen::~SkinReloadScreen()
{
    if (Application* application = Application::instance())
        application->close_screen(*this, false);
}

void SkinReloadScreen::reload_skin(PropertiesImpl&) { }

void SkinReloadScreen::tick(double seconds)
{
    Form::tick(seconds);
    // The popup is itself a skin listener, so this also calls its own reload_skin, which therefore
    // does nothing.
    properties().send_reload_skin();
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}
