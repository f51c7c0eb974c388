/*
 * Keeps one list of phone entries in which a new number overwrites the first entry it matches.
 * Lookups go through find_match, whose map from key tails to positions is extended by an append
 * and dropped when entries move or go. The match flags follow the open chat: set_phone_filter
 * chooses the recipient, and a Change carries flags over while entries are replaced. To replace a
 * contact's phones, hold one Change across remove_contact and index_contact_phones; otherwise the
 * first add ends its own Change and forgets the remembered keys before the next add.
 */
#include <chat/contacts/phone_index.h>

#include <chat/contacts/phone_number.h>

#include <foundation/locale/collation.h>

#include <algorithm>
#include <utility>

namespace {

std::u16string const& sort_name(ContactPhone const& entry)
{
    return entry.name.empty() ? entry.number : entry.name;
}

bool has_digit(std::u16string const& text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}


} // namespace

bool compare_contacts(ContactPhone const& a, ContactPhone const& b)
{
    std::u16string const& name_a = sort_name(a);
    std::u16string const& name_b = sort_name(b);
    // Only identical names are ordered by number; other names are left to the collation.
    if (name_a == name_b)
        return a.number < b.number;
    return collate_less(name_a, name_b);
}

bool compare_filtered_phones(ContactPhone const& a, ContactPhone const& b, std::u16string const& filter)
{
    if ((a.match != 0) != (b.match != 0))
        return a.match != 0;
    bool const a_matches = phones_match(a.key, filter);
    bool const b_matches = phones_match(b.key, filter);
    if (a_matches != b_matches)
        return a_matches;
    return compare_contacts(a, b);
}

PhoneIndex::Change::Change(PhoneIndex& index)
    : m_index(index)
{
    ++m_index.m_changes;
}

PhoneIndex::Change::~Change()
{
    // An inner change ends without effect, so the keys stay remembered until the outermost one is
    // done.
    if (--m_index.m_changes != 0)
        return;
    m_index.m_flagged_keys.clear();
    // The open chat's recipient went with its entry, or came back under another key (a number
    // rewritten in another form, the chat's own entry): the open chat must keep one.
    if (!m_index.m_filter.empty() && !m_index.has_recipient())
        m_index.flag_recipient();
}

bool PhoneIndex::has_recipient() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](ContactPhone const& entry) { return entry.match != 0; });
}

void PhoneIndex::flag_recipient()
{
    // An exact key wins over an earlier entry that merely matches; when neither exists, no entry
    // is flagged.
    auto chosen = std::find_if(m_entries.begin(), m_entries.end(),
        [&](ContactPhone const& entry) { return entry.key == m_filter; });
    if (chosen == m_entries.end())
        chosen = find_match(m_filter);
    if (chosen != m_entries.end())
        chosen->match = 1;
}

void PhoneIndex::note_flagged(ContactPhone const& entry)
{
    if (entry.match != 0 && !was_flagged(entry.key))
        m_flagged_keys.push_back(entry.key);
}

PhoneList::iterator PhoneIndex::find_match(std::u16string const& key)
{
    // forget_positions emptied the map when it cleared the flag, so no position is entered twice.
    // Filling it in index order makes the first match in a bucket the first in the index.
    if (!m_by_tail_valid) {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_by_tail[match_tail(m_entries[i].key)].push_back(i);
        m_by_tail_valid = true;
    }
    auto bucket = m_by_tail.find(match_tail(key));
    if (bucket == m_by_tail.end())
        return m_entries.end();
    for (std::size_t position : bucket->second) {
        // A shared tail is not enough: "151234567" and "301234567" lie in one bucket, but
        // phones_match compares all nine units and tells them apart.
        if (phones_match(m_entries[position].key, key))
            return m_entries.begin() + static_cast<std::ptrdiff_t>(position);
    }
    return m_entries.end();
}

void PhoneIndex::append(ContactPhone entry)
{
    ++m_revision;
    m_entries.push_back(std::move(entry));
    // Appending moves no other entry, so a valid map only gains the new position; an invalid one
    // waits for its rebuild.
    if (m_by_tail_valid)
        m_by_tail[match_tail(m_entries.back().key)].push_back(m_entries.size() - 1);
}

bool PhoneIndex::was_flagged(std::u16string const& key) const
{
    return std::find(m_flagged_keys.begin(), m_flagged_keys.end(), key) != m_flagged_keys.end();
}

void PhoneIndex::add_phone_entry(ContactPhone entry)
{
    // Declared first so that it ends last, after the flag below is set; its check for a remaining
    // recipient then sees the finished entry.
    Change change(*this);
    auto found = find_match(entry.key);
    ContactPhone* written = nullptr;
    if (found != m_entries.end()) {
        // The new key matches the old one, so it has the same tail: the entry keeps its bucket.
        note_flagged(*found);
        *found = std::move(entry);
        ++m_revision;
        written = &*found;
    } else {
        append(std::move(entry));
        written = &m_entries.back();
    }
    // Restores the flag under exactly the same key. If "49151234567" was flagged and "151234567"
    // overwrites it, the keys match but differ, and the end of the outermost change has to choose
    // the recipient.
    if (was_flagged(written->key))
        written->match = 1;
}

std::size_t PhoneIndex::find_or_add_phone(ContactPhone const& entry)
{
    auto found = find_match(entry.key);
    if (found != m_entries.end())
        return static_cast<std::size_t>(found - m_entries.begin());
    append(entry);
    return m_entries.size() - 1;
}

bool PhoneIndex::index_contact_phones(Contact const& contact, std::u16string const& display_name)
{
    if (display_name.empty())
        return false;
    for (ContactField const& field : contact.fields) {
        // A text without a digit normalises to an empty number and would be keyed by the display
        // name.
        if (field.kind != field_kind_phone || !has_digit(field.text))
            continue;
        // When two phones of the contact match each other, the later field overwrites the earlier,
        // label included.
        add_phone_entry(ContactPhone(display_name, field.text, phone_label(field.type), contact.oid));
    }
    return true;
}

void PhoneIndex::remove_contact(int32_t oid)
{
    // Going backwards, an erase shifts only entries that were already visited.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].contact_id != oid)
            continue;
        note_flagged(m_entries[i]);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        ++m_revision;
        // The entries behind the erased one have moved down by one, so the stored positions no
        // longer hold.
        forget_positions();
    }
}

void PhoneIndex::clear()
{
    for (ContactPhone const& entry : m_entries)
        note_flagged(entry);
    m_entries.clear();
    ++m_revision;
    forget_positions();
    // An empty map is correct for an empty list, so later appends can extend it without a rebuild.
    m_by_tail_valid = true;
}

void PhoneIndex::match_chats(ChatList& chats, std::function<void(int32_t, Chat&)> const& renamed)
{
    for (std::size_t i = 0; i < chats.size(); ++i) {
        Chat& chat = *chats[i];
        ContactPhone own(chat);
        if (own.key.empty())
            continue;
        auto found = find_match(own.key);
        if (found == m_entries.end()) {
            // The chat becomes an entry itself, so a later chat in the list whose key matches
            // takes over its name and contact id.
            add_phone_entry(own);
            continue;
        }
        // Set before the comparison: a new contact id alone is stored without a call of renamed.
        chat.contact_id = found->contact_id;
        if (chat.name == found->name && chat.label == found->label)
            continue;
        chat.name = found->name;
        chat.label = found->label;
        if (renamed)
            renamed(static_cast<int32_t>(i), chat);
    }
}

void PhoneIndex::set_phone_filter(std::u16string const& key)
{
    m_filter = key;
    // Every flag goes first, including those set through set_match, so at most one recipient is
    // left.
    for (ContactPhone& entry : m_entries)
        entry.match = 0;
    if (!key.empty())
        flag_recipient();
    // Sorted after the flagging, because the filtered order puts flagged entries first.
    sort_phone_index(!key.empty());
}

void PhoneIndex::sort_phone_index(bool filtered)
{
    forget_positions();
    ++m_revision;
    if (filtered) {
        std::stable_sort(m_entries.begin(), m_entries.end(),
            [this](ContactPhone const& a, ContactPhone const& b) { return compare_filtered_phones(a, b, m_filter); });
    } else {
        std::stable_sort(m_entries.begin(), m_entries.end(), compare_contacts);
    }
}

PhoneList PhoneIndex::matched_phones() const
{
    PhoneList matched;
    for (ContactPhone const& entry : m_entries) {
        if (entry.match != 0)
            matched.push_back(entry);
    }
    return matched;
}
