// FormMain: the program's home screen and the owner of the other screens, which it builds anew on
// every skin reload. It opens chats: finds or creates the chat of a phone-index entry, marks it
// read, makes its number the phone filter and shows it in the chat screen.
#pragma once

#include <chat/chats/chat_event.h>
#include <chat/contacts/contact_phone.h>

#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <memory>

class FormChat;

class FormMain : public SkinListener, public Form, public DocumentListener {
public:
    // Joins the properties' skin listeners and the chat store's listeners, then binds
    // (reload_skin). Throws the skin exceptions of reload_skin.
    explicit FormMain(PropertiesImpl& properties);
    ~FormMain() override;

    // Binds to "FormMain" (tolvar::NodeNotFoundInSkin when missing) and makes a new chat screen
    // in place of the old one.
    void reload_skin(PropertiesImpl& properties) override;

    // Opens the chat of the entry (nothing for an empty key): the phone index's entry that
    // matches it, the chat that matches that one's key (a new one at the top when none), marked
    // read and named from the entry when it had no name, then shown in the chat screen.
    void open_chat(ContactPhone entry);
    // The contact picker, single or multiple choice.
    void open_contacts_chooser(bool multiple);
    // The templates screen; with insert a chosen template goes into the chat's edit field.
    void show_templates(bool insert);
    // The chat screen redraws its title, rows and recipients line.
    void refresh_chat_screen();
    // The chat screen takes the chat store's pending forward or insert text.
    void apply_pending_text();

    FormChat* chat_screen() const { return m_chat_screen.get(); }

private:
    std::unique_ptr<FormChat> m_chat_screen;
};
