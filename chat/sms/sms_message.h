// One SMS as the message store gives it, and the same message as a chat holds it.
#pragma once

#include <foundation/memory/blob.h>
#include <foundation/time/file_time.h>

#include <cstdint>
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

// A message inside a chat: where it lives in the store and its display texts.
struct ChatMessage : SmsMessage {
    ChatMessage() = default;
    // A message known only by its store id and folder until its contents are read.
    ChatMessage(Blob id, int32_t folder_index)
        : folder(folder_index)
    {
        entry_id = std::move(id);
    }

    int32_t folder { folder_inbox };
    std::u16string date_text; // long date of `time`; empty until loaded
    std::u16string time_text; // hours and minutes of `time`; empty until loaded
};

inline bool is_incoming(SmsMessage const& message) { return (message.flags & message_flag_from_me) == 0; }
inline bool is_unread(SmsMessage const& message) { return (message.flags & message_flag_read) == 0; }

// The other party: the sender of an incoming message, else the first recipient (or nobody).
MessageParty message_peer(SmsMessage const& message);

// A message restored from the cache holds only its id and folder until its peer is read.
bool is_loaded(SmsMessage const& message);

// Negative, 0 or positive; oldest first. The same entry id always compares equal.
int compare_messages(SmsMessage const& a, SmsMessage const& b);
