// A conversation with one other party, and the order of the chat list.
#pragma once

#include <chat/sms/sms_message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ContactPhone;

using ChatMessageList = std::vector<ChatMessage>;

struct Chat {
    ChatMessageList messages; // in the order they were added
    std::u16string name;      // a contact's name, the sender's name, or empty
    std::u16string number;    // normalised number of the other party
    std::u16string label;     // kind label of the matched phone, or empty
    std::u16string key;       // number_key of the number
    int32_t contact_id { -1 }; // POOM object id of the matched contact; -1 for none
    int32_t unread { 0 };     // unread inbox messages not yet marked read
    std::u16string draft;     // typed in the chat screen and not sent

    Chat() = default;
    // The chat a message belongs to, without the message: a report goes to the number found
    // in its text when there is one, anything else to its peer.
    explicit Chat(ChatMessage const& message);
    explicit Chat(ContactPhone const& phone);
};

using ChatList = std::vector<std::unique_ptr<Chat>>;

// The name when there is one, else the number.
std::u16string const& chat_display_name(Chat const& chat);

// The shared message with a new message's values, standing in for the last message of an
// empty chat.
ChatMessage const& empty_chat_message();
ChatMessage const& last_message(ChatMessageList const& messages);
inline ChatMessage const& last_message(Chat const& chat) { return last_message(chat.messages); }

// The order of the chat list: the chat with the newer last message first (chats without
// messages last), then the greater key first. A strict weak ordering, and equal only for
// chats with the same key and the same last message.
int compare_chats(Chat const& a, Chat const& b);
inline bool chat_less(Chat const& a, Chat const& b) { return compare_chats(a, b) < 0; }
// Stable: chats that compare equal keep their order.
void sort_chats(ChatList& chats);

// The first chat whose key matches `key` by phones_match, or the end.
ChatList::iterator find_chat_by_key(ChatList& chats, std::u16string const& key);
ChatList::const_iterator find_chat_by_key(ChatList const& chats, std::u16string const& key);
