// The phone index's side of the chat store: display names in the store's name order, chats
// matched with the index, and the contacts' change notices.
#include <chat/chats/chat_store.h>

#include <foundation/log/log.h>

std::u16string ChatStore::contact_display_name(Contact const& contact) const
{
    return ::contact_display_name(contact, m_name_order);
}

bool ChatStore::index_contact_phones(Contact const& contact)
{
    return m_phones.index_contact_phones(contact, contact_display_name(contact));
}

void ChatStore::match_chats_to_contacts()
{
    m_phones.match_chats(m_chats, [this](int32_t position, Chat& chat) {
        notify_listeners(ChatEvent { chat_event_name_changed, position, &chat });
    });
}

void ChatStore::load_contacts()
{
    std::vector<Contact> contacts;
    m_contacts->poom().load_all_contacts(contacts);
    PhoneIndex::Change change(m_phones);
    for (Contact const& contact : contacts)
        index_contact_phones(contact);
    match_chats_to_contacts();
}

void ChatStore::reload_contacts()
{
    PhoneIndex::Change change(m_phones);
    m_phones.clear();
    load_contacts();
}

void ChatStore::on_contact_added(ContactStore& store, Contact const& contact)
{
    if (!is_own(store))
        return;
    get_log() << u"on_contact_added for id:" << contact.oid << u"\n";
    PhoneIndex::Change change(m_phones);
    if (index_contact_phones(contact))
        match_chats_to_contacts();
}

void ChatStore::on_contact_changed(ContactStore& store, int32_t oid)
{
    if (!is_own(store))
        return;
    PhoneIndex::Change change(m_phones);
    m_phones.remove_contact(oid);
    Contact contact;
    contact.oid = oid;
    m_contacts->poom().load_contact(contact);
    get_log() << u"on_contact_changed for id:" << oid << u"\n";
    index_contact_phones(contact);
    // Also when the contact lost its name: its chats then need entries of their own again.
    match_chats_to_contacts();
}

void ChatStore::on_contact_removed(ContactStore& store, int32_t oid)
{
    if (!is_own(store))
        return;
    get_log() << u"on_contact_removed for id:" << oid << u"\n";
    PhoneIndex::Change change(m_phones);
    m_phones.remove_contact(oid);
    match_chats_to_contacts();
}
