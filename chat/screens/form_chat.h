// FormChat: the screen of one conversation. The chat's messages as a kinetic list of message rows
// with a scroll bar, a title with the name or the number and its kind label, the other recipients
// on a button, an edit field with the SMS counter, and the menus that call back, show or add the
// contact, insert a contact or a template, change the recipients, delete the chat, and delete,
// forward or resend one message. It reads and changes the chat data only through the chat store.
// One lives at a time, made by FormMain on every skin reload.
#pragma once

#include <chat/chats/chat.h>
#include <chat/chats/chat_event.h>

#include <toolkit/controls/button_listener.h>
#include <toolkit/elements/edit_listener.h>
#include <toolkit/menu/menu_item.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/properties.h>

#include <foundation/memory/blob.h>

#include <memory>
#include <string>
#include <vector>

class ButtonElement;
class EditElement;
class FormLink;
class FormMain;
class FormPopupMenu;
class TextElement;
class VListElement;

class FormChat : public SkinListener,
                 public Form,
                 public DocumentListener,
                 public ListAdapter,
                 public EditListener,
                 public ButtonListener,
                 public MenuListener {
public:
    // Joins the chat store's and the properties' listeners, makes the popup menu on "Menu" and
    // "MenuElement", then binds (reload_skin).
    FormChat(PropertiesImpl& properties, FormMain& owner);
    ~FormChat() override;

    // The chat to show (owned by the chat store): takes the pending text or the chat's draft,
    // then refreshes. Null leaves the screen without a chat.
    void set_chat(Chat* chat);
    Chat* chat() const { return m_chat; }

    // Title, kind label, rows (scrolled to the newest) and the recipients line; nothing without
    // a chat.
    void refresh_chat();
    // A pending forward text replaces the edit text, an insert text is appended (both with the
    // focus), else the chat's draft is shown; both pending texts are cleared, the counter updated.
    void apply_pending_text();
    // The counter text from the edit text; the draft follows the edit.
    void update_sms_counter();
    // The companion contacts program when installed, else the link form (no contact) or the
    // phone's contact card.
    void show_contact();
    // Takes the chat out of the chat list (its messages stay in the store); event 3.
    void delete_chat();
    // Clears the phone filter and closes the screen, forgetting the chat; what close_screen gave.
    bool close_chat();
    // Sends the edit text to the recipients that have a number.
    void send();

    // Binds to "FormChat" (tolvar::NodeNotFoundInSkin) and every child (tolvar::NodeNotFound),
    // makes a new link form and refreshes.
    void reload_skin(PropertiesImpl& properties) override;
    void on_document_refresh(ChatEvent const& event) override;
    // A row for the message, after reading it; none, with the message erased from the chat, when
    // it cannot be read.
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;
    // Opens the menu "SMS" for the message.
    void row_chosen(VListElement& list, int index) override;
    void on_text_changed(EditElement& edit) override;
    void on_click(ButtonElement& button, ButtonEvent const& event) override;
    void on_menu(void* menu, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) override;
    // The scroll bar follows the list.
    void tick(double seconds) override;
    // Backspace removes the last character (a surrogate pair whole) and opens the edit box.
    bool on_key(KeyEvent const& event) override;
    // The character goes to the end of the edit text and the edit box opens.
    bool on_char(std::u16string const& text) override;

    // The message the menu "SMS" acts on: the one at the index while it has the remembered entry
    // id and folder, else the chat's message that has them, else none (-1).
    int selected_message() const;

    TextElement* title() const { return m_title; }
    TextElement* type() const { return m_type; }
    TextElement* symbols() const { return m_symbols; }
    VListElement* list() const { return m_list; }
    EditElement* edit() const { return m_edit; }
    ButtonElement* btn_close() const { return m_btn_close; }
    ButtonElement* btn_title() const { return m_btn_title; }
    ButtonElement* btn_copy() const { return m_btn_copy; }
    ButtonElement* btn_menu() const { return m_btn_menu; }
    ButtonElement* btn_send() const { return m_btn_send; }
    Element* scroll() const { return m_scroll; }
    ButtonElement* scroll_button() const { return m_scroll_button; }
    Element* scroll_indicator() const { return m_scroll_indicator; }
    FormPopupMenu& menu() const { return *m_menu; }
    FormLink* link_form() const { return m_link.get(); }

private:
    struct Selection {
        int index { -1 };
        Blob entry_id;
        int32_t folder { -1 };
    };

    void bind_children();
    void fill_chat_menu(std::vector<MenuItem>& items);
    void delete_selected_message();
    // The selected message with its contents read, or null.
    ChatMessage const* loaded_selection();
    // A new link form reporting to this screen, in place of the old one.
    void replace_link_form(PropertiesImpl& properties);
    // The link form's install and about buttons open their addresses; other buttons do nothing.
    void on_link_form_click(ButtonElement& button);
    // Whether this screen is the top of the screen stack (no popup over it).
    bool visible_top() const;
    std::u16string translate(std::u16string const& key) const { return properties().translate(key); }

    FormMain& m_owner;
    TextElement* m_title { nullptr };
    TextElement* m_type { nullptr };
    TextElement* m_symbols { nullptr };
    VListElement* m_list { nullptr };
    EditElement* m_edit { nullptr };
    ButtonElement* m_btn_close { nullptr };
    ButtonElement* m_btn_title { nullptr };
    ButtonElement* m_btn_copy { nullptr };
    ButtonElement* m_btn_menu { nullptr };
    ButtonElement* m_btn_send { nullptr };
    Element* m_list_offset { nullptr };
    Element* m_scroll { nullptr };
    ButtonElement* m_scroll_button { nullptr };
    Element* m_scroll_indicator { nullptr };
    std::unique_ptr<FormPopupMenu> m_menu;
    std::unique_ptr<FormLink> m_link;
    Chat* m_chat { nullptr };
    Selection m_selected;
};
