/*
 * Runs the screen of one open chat: its message list, its edit line and its menus. The owner hands
 * a chat in through set_chat, which resets the selection, fills the edit line and redraws; from
 * then on store events update single rows. Buttons arrive in on_click, and menu choices come back
 * to on_menu by name. The chat is a plain pointer to an object the store's list owns, so it is
 * dropped before that object is erased. Recipients and pending texts live in the store and are
 * shared with other screens.
 */
#include "form_chat.h"

#include "chat_read.h"
#include "form_link.h"
#include "form_main.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>

#include <algorithm>

namespace {

// There is no null test, so the store has to exist before this screen is built and outlive its
// last use.
ChatStore& chat_store()
{
    return *ChatStore::instance();
}

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text without its last character: a low surrogate takes its high one with it.
std::u16string without_last_character(std::u16string text)
{
    if (text.empty())
        return text;
    // An "a" followed by a surrogate pair is three units and becomes "a"; a low surrogate without
    // its partner goes alone.
    bool const low = is_low_surrogate(text.back());
    text.pop_back();
    if (low && !text.empty() && is_high_surrogate(text.back()))
        text.pop_back();
    return text;
}

// The recipients other than the chat's own party: name and label, or the number for a nameless one.
std::u16string recipients_line(PhoneList const& phones, std::u16string const& chat_key)
{
    std::u16string line;
    for (ContactPhone const& phone : phones) {
        // The chat's own party is skipped before a separator is added, so a chat with no further
        // recipients gives an empty line and no stray "; ".
        if (phones_match(phone.key, chat_key))
            continue;
        if (!line.empty())
            line += u"; ";
        if (phone.name.empty())
            line += phone.number;
        else
            line += join_words(phone.name, phone.label);
    }
    return line;
}

} // namespace

FormChat::FormChat(PropertiesImpl& properties, FormMain& owner)
    : SkinListener(properties)
    , m_owner(owner)
{
    chat_store().listeners().add(*this);
    m_menu = std::make_unique<FormPopupMenu>(this, properties, this, u"Menu", u"MenuElement");
    reload_skin(properties);
}

FormChat::~FormChat()
{
    // The popups it owns leave the screen stack before they go.
    if (Application* application = Application::instance()) {
        application->close_screen(*m_link, false);
        application->close_screen(*m_menu, false);
        application->close_screen(*this, false);
    }
    m_link.reset();
    m_menu.reset();
}

// The order matters: refresh_chat writes into the elements that bind_children has just resolved,
// and so carries title, row count and recipients over to the new skin.
void FormChat::reload_skin(PropertiesImpl& properties)
{
    if (!bind_to_node(properties, u"FormChat"))
        raise_node_not_found_in_skin(u"FormChat");
    bind_children();
    replace_link_form(properties);
    refresh_chat();
}

void FormChat::bind_children()
{
    bind_required_child(m_title, *this, u"title", this);
    bind_required_child(m_type, *this, u"type", this);
    bind_required_child(m_symbols, *this, u"symbols", this);
    bind_required_child(m_list, *this, u"list", nullptr);
    // The list gets its rows from this form, so the adapter is set before refresh_chat gives it a
    // count.
    m_list->set_adapter(this);
    bind_required_child(m_edit, *this, u"edit", this);
    m_edit->set_listener(this);
    bind_child_or_throw(m_btn_close, *this, u"btnClose", this);
    bind_child_or_throw(m_btn_title, *this, u"btnTitle", this);
    bind_child_or_throw(m_btn_copy, *this, u"btnCopy", this);
    bind_child_or_throw(m_btn_menu, *this, u"btnMenu", this);
    bind_child_or_throw(m_btn_send, *this, u"btnSend", this);
    bind_required_child(m_list_offset, *this, u"list_offset", nullptr);
    bind_required_child(m_scroll, *this, u"scroll", nullptr);
    // The scroll bar's parts are looked up under "scroll"; a missing one is named with the screen.
    m_scroll_button = nullptr;
    if (!bind_child(m_scroll_button, *m_scroll, u"scroll_button", this))
        raise_node_not_found(id(), u"scroll_button");
    // Null until the element is found, so a throw leaves no pointer into the previous skin.
    m_scroll_indicator = nullptr;
    Element* indicator = m_scroll->find_child(u"scroll_indicator");
    if (!indicator)
        raise_node_not_found(id(), u"scroll_indicator");
    indicator->set_resize_listener(nullptr);
    m_scroll_indicator = indicator;
}

void FormChat::set_chat(Chat* chat)
{
    // The chat is set first because apply_pending_text reads its draft and refresh_chat its
    // messages. The old selection names a message of the former chat and is dropped.
    m_chat = chat;
    m_selected = {};
    apply_pending_text();
    refresh_chat();
}

void FormChat::refresh_chat()
{
    if (!m_chat)
        return;
    m_title->set_text(chat_display_name(*m_chat));
    m_type->set_text(m_chat->label);
    m_type->set_visible(!m_chat->label.empty());
    int const count = static_cast<int>(m_chat->messages.size());
    m_list->set_count(count);
    // Brings the last message into view: 12 messages scroll to row 11, and an empty chat to row 0.
    m_list->scroll_to_item(count > 0 ? count - 1 : 0);
    std::u16string const line = recipients_line(chat_store().matched_phones(), m_chat->key);
    m_btn_copy->set_text(translate(u"Copy") + u": " + line);
    // fill_chat_menu reads this visibility to choose between adding and modifying recipients, so
    // it has to follow the line.
    m_btn_copy->set_visible(!line.empty());
}

void FormChat::apply_pending_text()
{
    ChatStore& store = chat_store();
    // A text to forward replaces what is in the edit line, a text to insert is appended to it, and
    // only without either does the chat's draft go in. The draft alone does not take the focus.
    if (!store.forward_text().empty()) {
        m_edit->set_text(store.forward_text());
        m_edit->take_focus();
    } else if (!store.insert_text().empty()) {
        m_edit->set_text(m_edit->text() + store.insert_text());
        m_edit->take_focus();
    } else if (m_chat) {
        m_edit->set_text(m_chat->draft);
    }
    // Both are cleared whichever was used, so a pending text is applied once; if both were set,
    // the insert text is discarded.
    store.forward_text().clear();
    store.insert_text().clear();
    update_sms_counter();
}

void FormChat::on_document_refresh(ChatEvent const& event)
{
    // Besides events of other chats this drops those that carry no chat, such as the removal sent
    // by delete_chat.
    if (!m_chat || event.chat != m_chat)
        return;
    switch (event.code) {
    case chat_event_name_changed:
        refresh_chat();
        break;
    case chat_event_message_added:
        m_list->insert_item(event.index);
        m_list->scroll_to_item(event.index);
        m_title->set_text(chat_display_name(*m_chat));
        // A message counts as read only while this screen is on top; under a menu or another form
        // it stays unread.
        if (m_chat->unread > 0 && visible_top())
            mark_chat_read(chat_store(), *m_chat);
        break;
    case chat_event_refresh_row:
        m_list->refresh_item(event.index);
        break;
    case chat_event_message_erased:
        m_list->remove_item(event.index);
        // The erased index now belongs to the row that followed: after removing row 3 of 5, the
        // former row 4 is redrawn as 3.
        m_list->refresh_item(event.index);
        break;
    default:
        break;
    }
}

bool FormChat::visible_top() const
{
    Application const* application = Application::instance();
    return application && application->top_screen() == this;
}

void FormChat::row_chosen(VListElement&, int index)
{
    if (!m_chat || index < 0 || index >= static_cast<int>(m_chat->messages.size()))
        return;
    ChatMessage const& message = m_chat->messages[static_cast<std::size_t>(index)];
    // The entry id and folder are kept beside the index because the list can change while the menu
    // is open.
    m_selected = Selection { index, message.entry_id, message.folder };
    m_menu->show_menu(u"SMS", translate(u"SMS"), true);
}

int FormChat::selected_message() const
{
    if (!m_chat || m_selected.index < 0)
        return -1;
    ChatMessageList const& messages = m_chat->messages;
    auto const holds = [this](ChatMessage const& message) {
        return message.folder == m_selected.folder && message.entry_id == m_selected.entry_id;
    };
    // The remembered index is tried first and the whole list searched only if another message
    // stands there. The result is -1 when the message is gone.
    if (m_selected.index < static_cast<int>(messages.size()) && holds(messages[static_cast<std::size_t>(m_selected.index)]))
        return m_selected.index;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (holds(messages[i]))
            return static_cast<int>(i);
    }
    return -1;
}

ChatMessage const* FormChat::loaded_selection()
{
    int const index = selected_message();
    if (index < 0)
        return nullptr;
    ChatMessage& message = m_chat->messages[static_cast<std::size_t>(index)];
    chat_store().ensure_loaded(message);
    // The pointer leads into the chat's message list, so it holds only until that list changes or
    // the chat is erased.
    return &message;
}

void FormChat::on_text_changed(EditElement& edit)
{
    if (&edit == m_edit)
        update_sms_counter();
}

void FormChat::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button == m_btn_close) {
        // A chat closed without messages is removed from the list too. delete_chat may clear
        // m_chat, which close_chat accepts.
        if (m_chat && m_chat->messages.empty())
            delete_chat();
        close_chat();
    } else if (&button == m_btn_title) {
        show_contact();
    } else if (&button == m_btn_copy) {
        m_owner.open_contacts_chooser(true);
    } else if (&button == m_btn_menu) {
        m_menu->show_menu(u"Chat", translate(u"Chat"), true);
    } else if (&button == m_btn_send) {
        send();
    } else {
        // Buttons that are not this screen's own are passed to the link form's handler.
        on_link_form_click(button);
    }
}

void FormChat::send()
{
    std::u16string const body = m_edit->text();
    if (body.empty())
        return;
    // A party without a number (a service sender's chat) cannot be sent to.
    std::vector<MessageParty> recipients;
    for (ContactPhone const& phone : chat_store().matched_phones()) {
        if (!phone.number.empty())
            recipients.push_back(MessageParty { phone.name, phone.number });
    }
    get_log() << u"send sms recipients:" << static_cast<int>(recipients.size()) << u" body:" << body << u"\n";
    if (recipients.empty()) {
        get_log() << u"send sms refused: no recipients\n";
    } else {
        ChatStore& store = chat_store();
        // The store is asked for sms_store() again after this call, so the send uses the current
        // one.
        store.replace_sms_store();
        // The edit line is emptied only after a successful send; a refused or failed one leaves
        // the text there to be tried again.
        if (store.sms_store().send(recipients, body)) {
            store.set_known_count(folder_outbox, -1);
            execute_file(u"%windows%/tmail.exe", u"-RunInBKG");
            m_edit->set_text(u"");
            update_sms_counter();
        }
    }
    get_log() << u"after send\n";
    // The edit line loses the focus whether or not the send succeeded, but not when the body was
    // empty.
    Application::instance()->set_edit_focus(nullptr, true);
}

void FormChat::on_menu(void*, std::u16string const& name, std::u16string&, std::vector<MenuItem>& items)
{
    if (!m_chat)
        return;
    // A name either opens a menu, by adding entries to items, or is a command that acts and adds
    // none. Names without a branch, such as "Cancel", do nothing.
    if (name == u"Chat") {
        fill_chat_menu(items);
    } else if (name == u"Recipients") {
        m_owner.open_contacts_chooser(true);
    } else if (name == u"CallBack") {
        Application::instance()->set_idle();
        make_phone_call(m_chat->number);
    } else if (name == u"ShowContact") {
        show_contact();
    } else if (name == u"InsertContact") {
        m_owner.open_contacts_chooser(false);
    } else if (name == u"Templates") {
        m_owner.show_templates(true);
    } else if (name == u"DeleteChat") {
        // This step only offers the choice; nothing is deleted until "ReallyDeleteChat" comes back
        // through this method.
        MenuItem really(u"ReallyDeleteChat", u"");
        really.item_node = u"MenuElementRed";
        items.push_back(really);
        items.emplace_back(u"Cancel", u"");
    } else if (name == u"ReallyDeleteChat") {
        // delete_chat drops the chat from the list and cache only, so its messages are deleted
        // from the store first, while the chat still holds them.
        for (ChatMessage const& message : m_chat->messages)
            chat_store().delete_from_store(message);
        delete_chat();
        close_chat();
    } else if (name == u"SMS") {
        for (char16_t const* item : { u"DeleteSMS", u"Forward", u"Resend", u"Cancel" })
            items.emplace_back(item, u"");
    } else if (name == u"DeleteSMS") {
        delete_selected_message();
    } else if (name == u"Forward") {
        ChatMessage const* message = loaded_selection();
        if (!message)
            return;
        // The body is copied before close_chat lets go of the chat. It waits in the store until
        // apply_pending_text puts it into the edit line of the chat set next.
        chat_store().forward_text() = message->contents().body;
        close_chat();
        m_owner.open_contacts_chooser(false);
    } else if (name == u"Resend") {
        ChatMessage const* message = loaded_selection();
        if (!message)
            return;
        // Nothing is sent here: the old body replaces the edit text, and the user sends it with
        // the button.
        m_edit->set_text(message->contents().body);
        m_edit->take_focus();
        update_sms_counter();
    }
}

void FormChat::fill_chat_menu(std::vector<MenuItem>& items)
{
    items.emplace_back(u"Recipients", translate(m_btn_copy->visible() ? u"ModifyRecipients" : u"AddRecipients"));
    // Calling back needs a number, so a chat known only by name gets no such entry.
    if (!m_chat->number.empty())
        items.emplace_back(u"CallBack", u"");
    // A contact id of -1 stands for a party with no contact, and the entry then offers to add one.
    items.emplace_back(u"ShowContact", translate(m_chat->contact_id != -1 ? u"ViewContact" : u"AddContact"));
    for (char16_t const* item : { u"InsertContact", u"Templates", u"DeleteChat", u"Cancel" })
        items.emplace_back(item, u"");
}

void FormChat::delete_selected_message()
{
    int const index = selected_message();
    if (index < 0)
        return;
    ChatStore& store = chat_store();
    auto const position = m_chat->messages.begin() + index;
    // The store needs the message itself, so it is deleted there before erase invalidates the
    // position.
    store.delete_from_store(*position);
    m_chat->messages.erase(position);
    m_selected = {};
    store.save_cache();
    // Listeners hear of it after the list has shrunk, since the index in the event is where the
    // following message now stands.
    store.notify_listeners(ChatEvent { chat_event_message_erased, index, m_chat });
}

void FormChat::delete_chat()
{
    // A chat with an empty key is left alone, as the fallback search below could not name it.
    if (!m_chat || m_chat->key.empty())
        return;
    ChatStore& store = chat_store();
    ChatList& chats = store.chats();
    // The open chat itself, else the chat its key names.
    auto found = std::find_if(chats.begin(), chats.end(), [this](auto const& chat) { return chat.get() == m_chat; });
    if (found == chats.end())
        found = store.find_chat_by_key(m_chat->key);
    if (found == chats.end())
        return;
    // The index is taken now because erase invalidates the iterator, and listeners need the place
    // the chat had.
    auto const index = static_cast<int32_t>(found - chats.begin());
    // Dropped before the erase destroys the object, so handlers running during the notification do
    // not reach a dead chat.
    if (found->get() == m_chat)
        m_chat = nullptr;
    chats.erase(found);
    store.save_cache();
    // The chat no longer exists, so the event carries its former index and a null pointer.
    store.notify_listeners(ChatEvent { chat_event_removed, index, nullptr });
}

bool FormChat::close_chat()
{
    chat_store().set_phone_filter(u"");
    bool const closed = Application::instance()->close_screen(*this, true);
    // Callers that still need the chat have to read it before calling close_chat.
    m_chat = nullptr;
    return closed;
}

void FormChat::tick(double seconds)
{
    Form::tick(seconds);
    int const top = m_list_offset->height();
    // Set on every tick, so the list's first row follows a change in the height of the offset
    // element.
    m_list->set_top_border(top);
    double start = 0.0;
    double end = 1.0;
    m_list->visible_fraction(start, end);
    // When the whole list fits, the visible part is 1.0 and the bar is hidden, with no need to
    // place its parts.
    bool const shown = end - start < 1.0;
    m_scroll->set_visible(shown);
    if (!shown)
        return;
    int const track = m_scroll_button->height();
    // Both edges are rounded to the nearest pixel and the height is their difference, so an end of
    // 1.0 meets the track's end exactly. A track of 200 showing 0.25 to 0.75 gives edges 50 and
    // 150, hence a height of 100.
    int const a = static_cast<int>(track * start + 0.5);
    int const b = static_cast<int>(track * end + 0.5);
    m_scroll_indicator->set_border_min(Point { 0, top + a });
    m_scroll_indicator->set_design_size(Point { m_scroll_indicator->width(), b - a });
    m_scroll_button->set_border_min(Point { 0, top });
}

bool FormChat::on_key(KeyEvent const& event)
{
    // Backspace cuts at the end of the text and is reported as handled; its release goes to Form
    // like any other key.
    if (event.key == key_backspace && event.down) {
        m_edit->set_text(without_last_character(m_edit->text()));
        m_edit->take_focus();
        return true;
    }
    return Form::on_key(event);
}

bool FormChat::on_char(std::u16string const& text)
{
    // Typed text goes to the end of the line even when the edit had no focus, which it then
    // receives.
    m_edit->set_text(m_edit->text() + text);
    m_edit->take_focus();
    return true;
}
