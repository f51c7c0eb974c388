#include "form_main.h"

#include "chat_read.h"
#include "form_chat.h"
#include "form_contacts.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>

#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/registry/registry.h>


namespace {

ChatStore& chat_store()
{
    return *ChatStore::instance();
}

} // namespace

FormMain::FormMain(PropertiesImpl& properties)
    : SkinListener(properties)
{
    chat_store().listeners().add(*this);
    reload_skin(properties);
}

FormMain::~FormMain() = default;

void FormMain::reload_skin(PropertiesImpl& properties)
{
    if (!bind_to_node(properties, u"FormMain"))
        raise_node_not_found_in_skin(u"FormMain");
    m_chat_screen.reset();
    m_chat_screen = std::make_unique<FormChat>(properties, *this);
    m_contacts_screen.reset();
    m_contacts_screen = std::make_unique<FormContacts>(properties, *this);
}

void FormMain::open_chat(ContactPhone entry)
{
    if (entry.key.empty())
        return;
    ChatStore& store = chat_store();
    std::size_t const position = store.find_or_add_phone(entry);
    // A copy: setting the phone filter below sorts the index.
    ContactPhone const phone = store.phone_index().entries().at(position);
    ChatList& chats = store.chats();
    auto found = store.find_chat_by_key(phone.key);
    if (found == chats.end()) {
        chats.insert(chats.begin(), std::make_unique<Chat>(phone));
        found = chats.begin();
    }
    Chat& chat = **found;
    bool const named = chat.name.empty() && !phone.name.empty();
    if (chat.unread > 0 || named) {
        if (chat.unread > 0) {
            mark_chat_read(store, chat);
            store.store_unread_count();
        }
        if (named)
            chat.name = phone.name;
        store.save_cache();
    }
    store.set_phone_filter(phone.key);
    m_chat_screen->set_chat(&chat);
    Application& application = *Application::instance();
    application.close_screen(*m_chat_screen, false);
    application.show_screen(*m_chat_screen, false, true);
}

void FormMain::open_contacts_chooser(bool multiple)
{
    get_log() << u"FormMain::open_contacts_chooser multiple:" << multiple << u"\n";
    ChatStore& store = chat_store();
    DWORD sorting = 0;
    if (reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor\\Kavindo", u"Sorting", sorting)
        && static_cast<int32_t>(sorting) != store.name_order()) {
        // The reload brings back the recipients that are a contact's phone or a chat's party; a
        // typed one is neither, so every recipient is found or added again.
        PhoneList const recipients = store.matched_phones();
        store.set_name_order(static_cast<int32_t>(sorting));
        store.reload_contacts();
        for (ContactPhone const& recipient : recipients)
            store.phone_index().set_match(store.find_or_add_phone(recipient), true);
    }
    store.sort_phone_index(multiple);
    m_contacts_screen->open(multiple);
    Application::instance()->show_screen(*m_contacts_screen, false, true);
}

void FormMain::choose_contact(ContactPhone const& entry)
{
    ChatStore& store = chat_store();
    if (store.phone_filter().empty()) {
        open_chat(entry);
        return;
    }
    std::u16string text = join_name_and_number(entry.name, entry.number);
    if (entry.contact_id != -1) {
        Contact contact;
        contact.oid = entry.contact_id;
        if (store.contacts().poom().load_contact(contact)) {
            for (ContactField const& field : contact.fields) {
                // The entry's number is normalised: a phone field is compared the same way, so a
                // formatted copy of the number is not inserted twice.
                std::u16string const compared = field.kind == field_kind_phone ? normalize_number(field.text) : field.text;
                if (field.text.empty() || compared == entry.number || field.kind == field_kind_other)
                    continue;
                text += u"; " + field.text;
            }
        }
    }
    store.insert_text() = text;
    apply_pending_text();
}

void FormMain::show_templates(bool insert)
{
    get_log() << u"FormMain::show_templates insert:" << insert << u"\n";
}

void FormMain::refresh_chat_screen()
{
    m_chat_screen->refresh_chat();
}

void FormMain::apply_pending_text()
{
    m_chat_screen->apply_pending_text();
}
