// The phone index: every phone number the program knows (the contacts' phones and the chats'
// parties), each once by key, with the display name and kind label the screens show for it. The
// match flags mark the open chat's recipients.
#pragma once

#include <chat/chats/chat.h>
#include <chat/contacts/contact.h>
#include <chat/contacts/contact_phone.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using PhoneList = std::vector<ContactPhone>;

// The contact picker's order: by name (the number for an entry without one) in collation order;
// equal names by number.
bool compare_contacts(ContactPhone const& a, ContactPhone const& b);
// The recipients first, then the entries whose key matches the filter, then compare_contacts.
bool compare_filtered_phones(ContactPhone const& a, ContactPhone const& b, std::u16string const& filter);

class PhoneIndex {
public:
    // While a change is open, every flagged entry that it overwrites or removes leaves its key
    // behind, and every entry it then writes under one of those keys exactly is flagged again:
    // replacing a contact's entries keeps the open chat's recipients. Changes nest; the keys are
    // forgotten when the outermost one ends. When it ends with a filter set and no entry flagged,
    // the entry set_phone_filter would choose is flagged, so the open chat keeps a recipient.
    class Change {
    public:
        explicit Change(PhoneIndex& index);
        ~Change();
        Change(Change const&) = delete;
        Change& operator=(Change const&) = delete;

    private:
        PhoneIndex& m_index;
    };

    PhoneList const& entries() const { return m_entries; }
    // For the contact picker, which toggles the recipients it chooses.
    void set_match(std::size_t position, bool on) { m_entries.at(position).match = on ? 1 : 0; }
    std::u16string const& filter() const { return m_filter; }
    // Counts the changes that move or replace entries (an add, an overwrite, a removal, a sort, a
    // clear), so a screen holding positions can tell they went stale; a match flag is no change.
    std::uint64_t revision() const { return m_revision; }

    // Overwrites the first entry whose key matches (phones_match), else appends.
    void add_phone_entry(ContactPhone entry);
    // The position of the first entry whose key matches, after appending the entry when none does.
    std::size_t find_or_add_phone(ContactPhone const& entry);
    // Adds every phone field of the contact that holds a digit, under the display name; false,
    // with nothing added, when the name is empty.
    bool index_contact_phones(Contact const& contact, std::u16string const& display_name);
    // Removes every entry of the contact, last to first.
    void remove_contact(int32_t oid);
    void clear();

    // Gives each chat the contact id, name and label of the first entry its key matches, calling
    // renamed(position, chat) when the name or the label changed; a chat no entry matches adds
    // its own entry.
    void match_chats(ChatList& chats, std::function<void(int32_t, Chat&)> const& renamed);

    // Non-empty: the one entry whose key equals the filter, else the first whose key matches it,
    // becomes the only recipient, and the index is sorted with the recipients first. Empty: no
    // recipients, sorted by name.
    void set_phone_filter(std::u16string const& key);
    void sort_phone_index(bool filtered);
    // Copies of the flagged entries, in index order.
    PhoneList matched_phones() const;

private:
    // The first entry whose key matches by phones_match, or the end.
    PhoneList::iterator find_match(std::u16string const& key);
    void append(ContactPhone entry);
    void forget_positions() { m_by_tail.clear(); m_by_tail_valid = false; }
    void note_flagged(ContactPhone const& entry);
    bool has_recipient() const;
    // Flags the entry whose key equals the filter, else the first whose key matches it.
    void flag_recipient();
    bool was_flagged(std::u16string const& key) const;

    PhoneList m_entries;
    std::uint64_t m_revision { 0 };
    std::u16string m_filter;
    int m_changes { 0 };
    std::vector<std::u16string> m_flagged_keys;
    // The positions of the entries by the last 7 units of their keys (shorter keys by the whole
    // key): keys that match share them, so a lookup tries only the entries of one bucket, in
    // index order. Rebuilt on the next lookup after entries moved.
    std::unordered_map<std::u16string, std::vector<std::size_t>> m_by_tail;
    bool m_by_tail_valid { true };
};
