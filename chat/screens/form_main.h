// FormMain: the program's home screen, the list of chats newest first with a new-message button
// and the main menu, and the owner of the other screens (chat, contact picker, templates, the
// message dialog, About and the reload popup), which it builds anew on every skin reload. It
// turns the chat store's events into list changes, opens chats, and carries out the main menu:
// alerts, templates, backup and restore, language and skin, About, help, minimise and exit.
#pragma once

#include <chat/chats/chat_event.h>
#include <chat/contacts/contact_phone.h>
#include <chat/screens/about_container.h>
#include <chat/screens/contact_picker_owner.h>
#include <chat/screens/skin_reload_screen.h>
#include <chat/screens/templates_owner.h>

#include <toolkit/controls/button_listener.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <string>
#include <vector>

class ButtonElement;
class FormChat;
class FormContacts;
class FormTemplates;
class MessageDialog;
class VListElement;

// The version the About screen shows.
extern char16_t const program_version[];

class FormMain : public SkinListener,
                 public Form,
                 public DocumentListener,
                 public ListAdapter,
                 public ButtonListener,
                 public MenuListener,
                 public TemplatesOwner,
                 public ContactPickerOwner {
public:
    // Joins the properties' skin listeners and the chat store's listeners, builds the menu, the
    // About screen and the reload popup, then binds (reload_skin). Throws the skin exceptions of
    // reload_skin.
    explicit FormMain(PropertiesImpl& properties);
    // The owned screens go first (off the application's stack), then the menu, then FormMain
    // leaves the store's listeners, and last the properties'.
    ~FormMain() override;

    // Binds "FormMain" (tolvar::NodeNotFoundInSkin) with btnNew, btnMenu and list
    // (tolvar::NodeNotFound), makes the chat, contacts, templates and message screens anew and
    // lists the chats from the top.
    void reload_skin(PropertiesImpl& properties) override;
    // 1 inserts and scrolls to the row, 2 refreshes it (logged), 3 removes it, 6 refreshes the
    // chat found by key; others change nothing.
    void on_document_refresh(ChatEvent const& event) override;
    // A chat's row, after dropping its newest messages that cannot be read. A chat that lost its
    // last message here leaves the chats and gets no row, unless the chat screen holds it; a chat
    // that never had one (a new conversation) gets its row.
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;
    void row_chosen(VListElement& list, int index) override;
    // btnNew opens the contact picker, btnMenu the main menu; the message dialog's buttons do
    // nothing.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;
    // Fills and carries out what matches the name, then gives it to the language and skin choice.
    void on_menu(void* menu, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) override;

    // Opens the chat of the entry (nothing for an empty key): the phone index's entry that
    // matches it, the chat that matches that one's key (a new one at the top when none), marked
    // read and named from the entry when it had no name, then shown in the chat screen.
    void open_chat(ContactPhone entry);
    // The picker's single choice: opens the entry's chat when none is open, else puts the name,
    // number and the contact's other fields into the open chat's edit field.
    void choose_contact(ContactPhone const& entry) override;
    // The contact picker, single or multiple choice, on the phone index sorted for it.
    void open_contacts_chooser(bool multiple) override;
    // The templates screen; with insert a chosen template goes into the chat's edit field.
    void show_templates(bool insert);
    // The chat screen redraws its title, rows and recipients line.
    void refresh_chat_screen() override;
    // The chat screen takes the chat store's pending forward or insert text.
    void apply_pending_text() override;

    FormChat* chat_screen() const { return m_chat_screen.get(); }
    FormContacts* contacts_screen() const { return m_contacts_screen.get(); }
    FormTemplates* templates_screen() const { return m_templates_screen.get(); }
    MessageDialog* message_screen() const { return m_message_screen.get(); }
    AboutContainer& about_screen() { return m_about; }
    SkinReloadScreen& reload_popup() { return m_reload; }
    FormPopupMenu& popup_menu() { return m_menu; }
    ButtonElement* new_button() const { return m_new_button; }
    ButtonElement* menu_button() const { return m_menu_button; }
    VListElement* list() const { return m_list; }

private:
    void fill_main_menu(std::vector<MenuItem>& items) const;
    void fill_options_menu(std::vector<MenuItem>& items);
    void toggle_alerts();
    void backup();
    void restore(std::u16string const& path);
    void open_help();
    // The message screen with the text, as a popup.
    void show_message(std::u16string const& text);
    // Closes the screen when the application shows it, so that it can go.
    static void take_off_stack(Element* screen);

    ButtonElement* m_new_button { nullptr };
    ButtonElement* m_menu_button { nullptr };
    VListElement* m_list { nullptr };
    FormPopupMenu m_menu;
    std::unique_ptr<FormChat> m_chat_screen;
    std::unique_ptr<FormContacts> m_contacts_screen;
    std::unique_ptr<FormTemplates> m_templates_screen;
    std::unique_ptr<MessageDialog> m_message_screen;
    AboutContainer m_about;
    SkinReloadScreen m_reload;
};
