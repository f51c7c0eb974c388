// The new-message alert: a popup card over whatever is on screen, also over other programs, with
// the sender, the message text with smileys, and View and Cancel. The controller owns the one
// alert, fills it for every new message and hears its buttons first.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <foundation/memory/blob.h>

#include <string>

class ButtonElement;
class ChatMessage;
class ChatStore;
class RichTextElement;
class TextElement;

class FormAlert : public Form, public SkinListener, public ButtonListener {
public:
    // Joins the properties' skin listeners and binds; throws the skin exceptions of reload_skin.
    FormAlert(PropertiesImpl& properties, ButtonListener& listener);
    ~FormAlert() override;

    // Binds "FormAlert" and its required "title", "body", "btnView" and "btnCancel".
    void reload_skin(PropertiesImpl& properties) override;
    // The listener first, then the alert closes itself.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    TextElement& title() const { return *m_title; }
    RichTextElement& body() const { return *m_body; }
    ButtonElement& view_button() const { return *m_view_button; }
    ButtonElement& cancel_button() const { return *m_cancel_button; }

    // "open:" followed by the number (or the name) of the message's chat.
    std::u16string const& command() const { return m_command; }
    void set_command(std::u16string command) { m_command = std::move(command); }
    // The store entry id of the message shown.
    Blob const& entry_id() const { return m_entry_id; }
    void set_entry_id(Blob id) { m_entry_id = std::move(id); }

private:
    TextElement* m_title { nullptr };
    RichTextElement* m_body { nullptr };
    ButtonElement* m_view_button { nullptr };
    ButtonElement* m_cancel_button { nullptr };
    ButtonListener& m_listener;
    std::u16string m_command;
    Blob m_entry_id;
};

// Fills the alert from a message: the title (the contact's name when one of its phones matches
// the sender by key, else the sender's name, else the address), the text with smileys, the
// command and the entry id.
void form_alert(FormAlert& alert, ChatMessage const& message, ChatStore& store);
