// The phone's side of its messaging, for the `device` tool and the tests: incoming SMS, the
// transport that sends the outbox, a listing of the SMS store, and leak counters. The program
// never includes this header; it reaches the messages through <device/mapi.h>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device {

using EntryIdBytes = std::vector<std::uint8_t>;

struct SmsParty {
    std::u16string name;
    std::u16string address;
};

struct StoredSms {
    std::string folder; // "inbox", "sent", "drafts" or "outbox"
    EntryIdBytes entry_id;
    std::uint32_t flags { 0 };
    // The delivery time, else the last modification time, in ms since 1970 (UTC); 0 for neither.
    std::int64_t time_ms { 0 };
    std::u16string message_class;
    SmsParty sender;
    std::vector<SmsParty> recipients;
    std::u16string body;
    bool submitted { false };
};

// Writes an incoming SMS to the SMS store's inbox, unread, and updates the unread count. The
// sender's name is the number when `name` is empty; the time is now when none is given. The new
// message's entry id, or empty for a time before 1601 or beyond what a FILETIME holds, or when the
// store cannot be written. A count that cannot be published leaves the message delivered (see
// publish_unread_count).
EntryIdBytes deliver_sms(std::u16string const& from, std::u16string const& name, std::u16string const& text,
    std::optional<std::int64_t> time_ms = std::nullopt);

// Counts the SMS inbox's unread messages and writes "Count" under
// HKEY_CURRENT_USER\System\State\Messages\SMS\Unread where it differs; false when the inbox
// cannot be counted or the registry cannot be written. Every change of the inbox does this; the
// tool asks again to say whether the count is right after its change.
bool publish_unread_count();

struct TransportResult {
    std::vector<EntryIdBytes> sent;
    std::vector<EntryIdBytes> reports;
};

// Sends every submitted message of the SMS store's outbox: it moves to Sent Items and is no longer
// unsent. With `reports`, each message that asked for proof of delivery gets one delivery report
// ("REPORT.IPM.SMStext.DR") per recipient in the inbox. Several transports may run at once, in
// any processes: each message is sent, and reported on, by exactly one of them. None when the
// store cannot be used or cannot be written (a read-only phone).
std::optional<TransportResult> run_transport(bool reports);

// The SMS store's messages of one folder ("inbox", "sent", "drafts", "outbox"), or of all four
// in that order for an empty name, each folder in the order of its contents table. None for an
// unknown folder or when the store cannot be read.
std::optional<std::vector<StoredSms>> list_sms(std::string const& folder = {});

// Moves a message of the SMS store into another of its folders ("inbox", "sent", "drafts",
// "outbox"), as the phone's own Messages program does; a submission ends with the move. False
// when the message is no message of the SMS store or the store cannot be written.
bool move_sms(EntryIdBytes const& entry_id, std::string const& folder);

// Renames a message store; false when no store has that name.
bool rename_message_store(std::u16string const& from, std::u16string const& to);

// An entry id as lower-case hex digits, as the `device` tool prints it.
std::string entry_id_text(EntryIdBytes const& entry_id);

// MAPI objects and MAPI buffers alive in this process.
std::uint64_t mapi_live_objects();
std::uint64_t mapi_live_buffers();

} // namespace device
