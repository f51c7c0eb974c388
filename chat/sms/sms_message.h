// One SMS as the message store gives it, and the same message as a chat holds it.
#pragma once

#include <foundation/memory/blob.h>
#include <foundation/time/file_time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Bits of the store's PR_MESSAGE_FLAGS that the chats look at.
constexpr uint32_t message_flag_read = 0x01;    // MSGFLAG_READ
constexpr uint32_t message_flag_unsent = 0x08;  // MSGFLAG_UNSENT
constexpr uint32_t message_flag_from_me = 0x20; // MSGFLAG_FROMME

// What the message class says a message is.
constexpr int32_t report_none = 0;         // an ordinary message ("IPM.SMStext")
constexpr int32_t report_delivery = 1;     // "REPORT.IPM.SMStext.DR"
constexpr int32_t report_non_delivery = 2; // "REPORT.IPM.SMStext.NDR"

// Store folder indexes, shared by the chats, the cache file and the backup.
constexpr int32_t folder_inbox = 0;
constexpr int32_t folder_sent = 1;
constexpr int32_t folder_drafts = 2;
constexpr int32_t folder_outbox = 3;
constexpr int32_t folder_count = 4;

// A sender or a recipient.
struct MessageParty {
    std::u16string name;
    std::u16string address;

    bool operator==(MessageParty const& other) const { return name == other.name && address == other.address; }
    bool operator!=(MessageParty const& other) const { return !(*this == other); }
};

struct SmsMessage {
    Blob entry_id;                       // MAPI entry id; empty when the message is not in the store
    MessageParty sender;                 // incoming messages only
    std::vector<MessageParty> recipients; // outgoing messages only
    std::u16string body;
    FileTime time;                       // local time; 0 until read from the store
    uint32_t flags { 0 };                // PR_MESSAGE_FLAGS
    int32_t report_kind { report_none };
};

// What a chat's message holds once read from the store: its contents and display texts.
struct MessageContents : SmsMessage {
    std::u16string date_text; // long date of `time`
    std::u16string time_text; // hours and minutes of `time`
};

// A message inside a chat: where it lives in the store and, once read, its contents. A message
// restored from the cache is only an id and a folder, and costs no more memory than those: its
// contents are made when first written.
class ChatMessage {
public:
    ChatMessage() = default;
    // A message known only by its store id and folder until its contents are read.
    ChatMessage(Blob id, int32_t folder_index)
        : entry_id(std::move(id))
        , folder(folder_index)
    {
    }
    ChatMessage(ChatMessage const& other);
    ChatMessage& operator=(ChatMessage const& other);
    ChatMessage(ChatMessage&&) noexcept = default;
    ChatMessage& operator=(ChatMessage&&) noexcept = default;
    ~ChatMessage() = default;

    // The contents, the empty message's until they are read or written.
    MessageContents const& contents() const { return m_contents ? *m_contents : empty_contents(); }
    // The contents for writing, made empty on first use (reading never makes them).
    MessageContents& edit_contents();

    Blob entry_id;
    int32_t folder { folder_inbox };

private:
    static MessageContents const& empty_contents();

    std::unique_ptr<MessageContents> m_contents;
};

inline bool is_incoming(SmsMessage const& message) { return (message.flags & message_flag_from_me) == 0; }
inline bool is_unread(SmsMessage const& message) { return (message.flags & message_flag_read) == 0; }

// The other party: the sender of an incoming message, else the first recipient (or nobody).
MessageParty message_peer(SmsMessage const& message);

// A message restored from the cache holds only its id and folder until its peer is read.
bool is_loaded(SmsMessage const& message);

// Negative, 0 or positive; oldest first. The same entry id always compares equal.
int compare_messages(SmsMessage const& a, SmsMessage const& b);

// The same questions of a chat's message, asked of its contents and its own entry id.
inline bool is_incoming(ChatMessage const& message) { return is_incoming(message.contents()); }
inline bool is_unread(ChatMessage const& message) { return is_unread(message.contents()); }
inline MessageParty message_peer(ChatMessage const& message) { return message_peer(message.contents()); }
inline bool is_loaded(ChatMessage const& message) { return is_loaded(message.contents()); }
int compare_messages(ChatMessage const& a, ChatMessage const& b);
