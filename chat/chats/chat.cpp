/*
 * Creates chats from a message or a contact's phone, sorts them by their last message and looks
 * them up by key. Both constructors here set the key that the lookup compares. An empty chat
 * borrows one shared blank message, so the comparison needs no special case for it.
 */
#include <chat/chats/chat.h>

#include <chat/contacts/contact_phone.h>
#include <chat/contacts/phone_number.h>

#include <algorithm>

Chat::Chat(ChatMessage const& message)
{
    MessageContents const& contents = message.contents();
    if (contents.report_kind > report_none) {
        std::u16string reported = normalize_number(extract_number(contents.body));
        // A report whose text yields no number falls through and is filed under its peer.
        if (!reported.empty()) {
            number = std::move(reported);
            key = number_key(number, {});
            return;
        }
    }
    MessageParty const peer = message_peer(message);
    name = peer.name;
    number = normalize_number(peer.address);
    // An address that normalises to nothing is kept as the name, so the chat still has something
    // to show and to build its key from.
    if (name.empty() && number.empty())
        name = peer.address;
    key = number_key(number, name);
}

Chat::Chat(ContactPhone const& phone)
    : name(phone.name)
    , number(phone.number)
    , label(phone.label)
    , key(phone.key)
    , contact_id(phone.contact_id)
{
}

std::u16string const& chat_display_name(Chat const& chat)
{
    return chat.name.empty() ? chat.number : chat.name;
}

ChatMessage const& empty_chat_message()
{
    static ChatMessage const empty;
    return empty;
}

ChatMessage const& last_message(ChatMessageList const& messages)
{
    return messages.empty() ? empty_chat_message() : messages.back();
}

int compare_chats(Chat const& a, Chat const& b)
{
    // Time before entry id, so that two copies of one message (one still waiting for its
    // contents, time 0) cannot make the order circular.
    ChatMessage const& last_a = last_message(a);
    ChatMessage const& last_b = last_message(b);
    // Negated to put the newer first: with a at 200 and b at 100, by_time is positive and the
    // result negative, so a precedes b.
    if (int const by_time = compare_filetime(last_a.contents().time, last_b.contents().time))
        return -by_time;
    if (int const by_id = Blob::compare(last_a.entry_id, last_b.entry_id))
        return by_id > 0 ? -1 : 1;
    int const by_key = a.key.compare(b.key);
    return by_key > 0 ? -1 : (by_key < 0 ? 1 : 0);
}

void sort_chats(ChatList& chats)
{
    // Only the owning pointers move, so a Chat pointer held elsewhere stays valid while its index
    // may change.
    std::stable_sort(chats.begin(), chats.end(),
        [](std::unique_ptr<Chat> const& a, std::unique_ptr<Chat> const& b) { return chat_less(*a, *b); });
}

namespace {

// One linear search serves both overloads, the iterator's constness following from List.
template<typename List>
auto find_by_key(List& chats, std::u16string const& key)
{
    return std::find_if(chats.begin(), chats.end(),
        [&](std::unique_ptr<Chat> const& chat) { return phones_match(chat->key, key); });
}

} // namespace

ChatList::iterator find_chat_by_key(ChatList& chats, std::u16string const& key) { return find_by_key(chats, key); }

ChatList::const_iterator find_chat_by_key(ChatList const& chats, std::u16string const& key)
{
    return find_by_key(chats, key);
}
