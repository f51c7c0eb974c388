/*
 * Runs the chat list and owns the screens reached from it. Rows stand for the store's chats by
 * position, so whatever changes the chat list has to change the rows in the same step, either
 * through a store event or directly in open_chat. A tapped row and a contact picked while no chat
 * is open both end in open_chat, which finds or makes the chat, marks it read, sets the store's
 * phone filter and shows the chat screen. That filter is the shared state that tells
 * choose_contact whether to open a chat or to insert the contact as text.
 */
#include "form_main.h"

#include "chat_item.h"
#include "chat_read.h"
#include "form_chat.h"
#include "form_contacts.h"
#include "form_templates.h"
#include "message_dialog.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/registry/registry.h>

#include <climits>

char16_t const program_version[] = u"1.22";

namespace {

ChatStore& chat_store()
{
    return *ChatStore::instance();
}

// The list counts in int, so a larger size is capped instead of wrapping to a negative number.
int count_of(ChatList const& chats) { return int(std::min<std::size_t>(chats.size(), INT_MAX)); }

// Compares addresses, not keys: it finds this very object, and gives -1 when the list does not
// hold it.
int position_of(ChatList const& chats, Chat const& chat)
{
    for (std::size_t i = 0; i < chats.size(); ++i) {
        if (chats[i].get() == &chat)
            return int(i);
    }
    return -1;
}

} // namespace

FormMain::FormMain(PropertiesImpl& properties)
    : SkinListener(properties)
    , m_menu(this, properties, this, u"Menu", u"MenuElement")
    , m_about(properties, program_version)
    , m_reload(properties)
{
    // Events can arrive from here on, before the list is bound; on_document_refresh tests m_list
    // for that reason.
    chat_store().listeners().add(*this);
    reload_skin(properties);
}

FormMain::~FormMain()
{
    // The screens leave the stack while they still exist, as the members are destroyed after this
    // body has run.
    take_off_stack(&m_reload);
    take_off_stack(&m_about);
    take_off_stack(m_message_screen.get());
    take_off_stack(m_templates_screen.get());
    take_off_stack(m_contacts_screen.get());
    take_off_stack(m_chat_screen.get());
    take_off_stack(&m_menu);
    take_off_stack(this);
}

void FormMain::take_off_stack(Element* screen)
{
    // A null screen is accepted because the first reload_skin calls this before any of the screens
    // has been made.
    Application* application = Application::instance();
    if (application && screen)
        application->close_screen(*screen, false);
}

void FormMain::reload_skin(PropertiesImpl& properties)
{
    m_new_button = nullptr;
    m_menu_button = nullptr;
    m_list = nullptr;
    if (!bind_to_node(properties, u"FormMain"))
        raise_node_not_found_in_skin(u"FormMain");
    bind_child_or_throw(m_new_button, *this, u"btnNew", this);
    bind_child_or_throw(m_menu_button, *this, u"btnMenu", this);
    bind_required_child(m_list, *this, u"list", this);
    m_list->set_adapter(this);

    // Each screen is taken off the stack, destroyed and only then made again. Assigning the new
    // one directly would construct it while the old one was still alive, giving two chat screens
    // at once. The new chat screen starts without a chat.
    take_off_stack(m_chat_screen.get());
    m_chat_screen.reset();
    m_chat_screen = std::make_unique<FormChat>(properties, *this);
    take_off_stack(m_contacts_screen.get());
    m_contacts_screen.reset();
    m_contacts_screen = std::make_unique<FormContacts>(properties, *this);
    take_off_stack(m_templates_screen.get());
    m_templates_screen.reset();
    m_templates_screen = std::make_unique<FormTemplates>(properties, *this);
    take_off_stack(m_message_screen.get());
    m_message_screen.reset();
    m_message_screen = std::make_unique<MessageDialog>(properties, this, u"FormMessage");

    // Set at the end because create_row consults m_chat_screen, which by now is the new one.
    m_list->set_count(count_of(chat_store().chats()));
}

void FormMain::on_document_refresh(ChatEvent const& event)
{
    if (!m_list)
        return;
    switch (event.code) {
    case chat_event_inserted:
        m_list->insert_item(event.index);
        m_list->scroll_to_item(event.index);
        break;
    case chat_event_name_changed:
        get_log() << u"FormMain::on_document_refresh:" << event.index << u"\n";
        m_list->refresh_item(event.index);
        break;
    case chat_event_removed:
        m_list->remove_item(event.index);
        break;
    // The row is looked up by the chat's key instead of taken from event.index. A chat that is no
    // longer in the list has no row to refresh.
    case chat_event_message_erased: {
        if (!event.chat)
            break;
        ChatList& chats = chat_store().chats();
        auto found = ::find_chat_by_key(chats, event.chat->key);
        if (found != chats.end())
            m_list->refresh_item(int(found - chats.begin()));
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<ListRow> FormMain::create_row(VListElement&, int index)
{
    ChatStore& store = chat_store();
    ChatList& chats = store.chats();
    if (index < 0 || std::size_t(index) >= chats.size())
        return nullptr;
    Chat& chat = *chats[std::size_t(index)];
    // Taken before the loop, since afterwards a chat that was always empty and one whose messages
    // all vanished look the same.
    bool const had_messages = !chat.messages.empty();
    // Stops at the newest message that can be read. With A, B, C of which B and C are gone, A
    // becomes the last; older messages are not checked here.
    while (!chat.messages.empty() && !store.ensure_loaded(chat.messages.back()))
        chat.messages.pop_back();
    // A new conversation has no message yet, and the chat screen may be showing the chat: only
    // a chat whose messages all vanished from the store goes.
    bool const held = m_chat_screen && m_chat_screen->chat() == &chat;
    // The chat screen keeps a plain pointer to its chat, so erasing the one it shows would leave
    // that pointer dangling.
    if (had_messages && chat.messages.empty() && !held) {
        // Destroys the chat; the null result makes the list drop the row too, which keeps rows and
        // chats in step.
        chats.erase(chats.begin() + index);
        return nullptr;
    }
    return std::make_unique<ChatItem>(properties());
}

void FormMain::row_chosen(VListElement&, int index)
{
    ChatList const& chats = chat_store().chats();
    if (index < 0 || std::size_t(index) >= chats.size())
        return;
    ContactPhone entry(*chats[std::size_t(index)]);
    // Zero is the unselected value, so an entry that open_chat has to add to the index does not
    // come in marked as a recipient.
    entry.match = 0;
    open_chat(entry);
}

void FormMain::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (button.id() == u"btnNew")
        open_contacts_chooser(false);
    else if (button.id() == u"btnMenu")
        m_menu.show_menu(u"MainMenu", u"", true);
}

void FormMain::open_chat(ContactPhone entry)
{
    // The key is what both the index and the chat list are searched by, so an entry without one
    // cannot be opened.
    if (entry.key.empty())
        return;
    ChatStore& store = chat_store();
    std::size_t const position = store.find_or_add_phone(entry);
    // A copy: setting the phone filter below sorts the index.
    ContactPhone const phone = store.phone_index().entries().at(position);
    ChatList& chats = store.chats();
    auto found = store.find_chat_by_key(phone.key);
    if (found == chats.end()) {
        // A new chat goes to the front, and row 0 is inserted to match. The insertion invalidates
        // found, so it is set again.
        chats.insert(chats.begin(), std::make_unique<Chat>(phone));
        found = chats.begin();
        if (m_list) {
            m_list->insert_item(0);
            m_list->scroll_to_item(0);
        }
    }
    // The reference is to the object behind the unique_ptr, so it holds even if the list's
    // elements move. The row's position is not kept but looked up when needed.
    Chat& chat = **found;
    // An existing name is never replaced. An unnamed chat whose phone entry says "Ann" takes that
    // name, and this alone is enough to save the cache, even with nothing unread.
    bool const named = chat.name.empty() && !phone.name.empty();
    if (chat.unread > 0 || named) {
        // The chat is marked before the unread count is stored, so the stored figure no longer
        // includes it.
        if (chat.unread > 0) {
            mark_chat_read(store, chat);
            store.store_unread_count();
        }
        if (named)
            chat.name = phone.name;
        store.save_cache();
        if (m_list)
            m_list->refresh_item(position_of(chats, chat));
    }
    // The filter holds the open chat's own number and is in place before set_chat refreshes the
    // screen.
    store.set_phone_filter(phone.key);
    m_chat_screen->set_chat(&chat);
    Application& application = *Application::instance();
    // The screen may already be on the stack, below the picker for instance; taking it off first
    // brings it to the top instead of stacking it twice.
    application.close_screen(*m_chat_screen, false);
    application.show_screen(*m_chat_screen, false, true);
}

void FormMain::choose_contact(ContactPhone const& entry)
{
    ChatStore& store = chat_store();
    // An empty phone filter means that no chat is open, so the choice starts one. Otherwise the
    // contact is written into the open chat's text.
    if (store.phone_filter().empty()) {
        open_chat(entry);
        return;
    }
    std::u16string text = join_name_and_number(entry.name, entry.number);
    if (entry.contact_id != -1) {
        Contact contact;
        contact.oid = entry.contact_id;
        // When the contact cannot be loaded, the name and number alone are inserted.
        if (store.contacts().poom().load_contact(contact)) {
            for (ContactField const& field : contact.fields) {
                // The entry's number is normalised: a phone field is compared the same way, so a
                // formatted copy of the number is not inserted twice.
                std::u16string const compared = field.kind == field_kind_phone ? normalize_number(field.text) : field.text;
                // Fields of "Room 4" and an empty text, neither of kind other, add just "; Room
                // 4".
                if (field.text.empty() || compared == entry.number || field.kind == field_kind_other)
                    continue;
                text += u"; " + field.text;
            }
        }
    }
    // The text waits in the store until the chat screen appends it to the edit field and clears
    // it, so it has to be set before the call.
    store.insert_text() = text;
    apply_pending_text();
}

void FormMain::open_contacts_chooser(bool multiple)
{
    ChatStore& store = chat_store();
    DWORD sorting = 0;
    // A value that cannot be read leaves the order alone. The comparison is signed: a stored
    // 0xFFFFFFFF counts as -1.
    if (reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor\\Kavindo", u"Sorting", sorting)
        && static_cast<int32_t>(sorting) != store.name_order()) {
        // The reload brings back the recipients that are a contact's phone or a chat's party; a
        // typed one is neither, so every recipient is found or added again.
        PhoneList const recipients = store.matched_phones();
        store.set_name_order(static_cast<int32_t>(sorting));
        store.reload_contacts();
        // Each position is used at once, as adding the next recipient may shift it.
        for (ContactPhone const& recipient : recipients)
            store.phone_index().set_match(store.find_or_add_phone(recipient), true);
    }
    // Sorted before the picker opens, because open records positions in the index that a later
    // sort would make wrong.
    store.sort_phone_index(multiple);
    m_contacts_screen->open(multiple);
    Application::instance()->show_screen(*m_contacts_screen, false, true);
}

void FormMain::show_templates(bool insert)
{
    // The mode is set before the screen is shown, and a screen already on the stack is moved to
    // the top.
    m_templates_screen->set_insert_mode(insert);
    Application& application = *Application::instance();
    application.close_screen(*m_templates_screen, false);
    application.show_screen(*m_templates_screen, false, true);
}

void FormMain::refresh_chat_screen()
{
    m_chat_screen->refresh_chat();
}

void FormMain::apply_pending_text()
{
    m_chat_screen->apply_pending_text();
}
