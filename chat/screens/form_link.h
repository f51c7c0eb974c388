// FormLink: the message dialog on the skin node "FormLink" with two more buttons, shown for a chat
// without a contact when the companion contacts program is not installed: install it, or read
// about it.
#pragma once

#include <chat/screens/message_dialog.h>

class FormLink : public MessageDialog {
public:
    // A skin whose "FormLink" lacks "btnInstall" or "btnAbout" raises tolvar::NodeNotFound.
    FormLink(PropertiesImpl& properties, ButtonListener* owner);
    ~FormLink() override;

    void reload_skin(PropertiesImpl& properties) override;

    ButtonElement& install_button() const { return *m_install_button; }
    ButtonElement& about_button() const { return *m_about_button; }

private:
    void bind_own_buttons();

    ButtonElement* m_install_button { nullptr };
    ButtonElement* m_about_button { nullptr };
};
