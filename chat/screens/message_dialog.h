// MessageDialog: the program's small popup with a text and up to two buttons, bound to the skin
// node its owner names. The skin decides which of "btnCancel", "btnOk", "caption" and "text" it
// has. Any click closes the dialog first and then reaches the owner, so a screen the owner shows
// from its handler goes on top of the screen under the dialog.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <string>

class ButtonElement;
class TextElement;

class MessageDialog : public Form, public SkinListener, public ButtonListener {
public:
    // Registers with the properties' skin listeners and binds; a skin without the node raises
    // tolvar::NodeNotFoundInSkin. The owner (may be null) is told of the clicks; not owned.
    MessageDialog(PropertiesImpl& properties, ButtonListener* owner, std::u16string node_name);
    ~MessageDialog() override;

    void reload_skin(PropertiesImpl& properties) override;
    // Closes the dialog (animated), then passes the button to the owner.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    std::u16string const& node_name() const { return m_node_name; }
    // Each null when the skin does not have it.
    ButtonElement* cancel_button() const { return m_cancel_button; }
    ButtonElement* ok_button() const { return m_ok_button; }
    TextElement* caption() const { return m_caption; }
    TextElement* text() const { return m_text; }

private:
    std::u16string m_node_name;
    ButtonElement* m_cancel_button { nullptr };
    ButtonElement* m_ok_button { nullptr };
    TextElement* m_caption { nullptr };
    TextElement* m_text { nullptr };
    ButtonListener* m_owner;
};
