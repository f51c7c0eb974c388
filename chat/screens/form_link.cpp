#include <chat/screens/form_link.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>

FormLink::FormLink(PropertiesImpl& properties, ButtonListener* owner)
    : MessageDialog(properties, owner, u"FormLink")
{
    // The base's constructor bound only its own part: the object was not a FormLink yet.
    bind_own_buttons();
}

FormLink::~FormLink() = default;

void FormLink::reload_skin(PropertiesImpl& properties)
{
    m_install_button = nullptr;
    m_about_button = nullptr;
    MessageDialog::reload_skin(properties);
    bind_own_buttons();
}

void FormLink::bind_own_buttons()
{
    bind_child_or_throw(m_install_button, *this, u"btnInstall", this);
    bind_child_or_throw(m_about_button, *this, u"btnAbout", this);
}
