// The phone's side of messaging: the network delivering an SMS, the transport sending the
// outbox, and a listing of the SMS store.
#include "buffers.h"
#include "entry_id.h"
#include "object.h"
#include "objects.h"

#include "../core/clock.h"

#include <device/mapi_control.h>

#include <limits>

namespace device {
namespace {

using namespace device::mapi;

constexpr std::int64_t k_ticks_per_ms = 10000;
constexpr std::uint32_t k_sms_record = 0x40000;
const std::u16string k_sms_class = u"IPM.SMStext";
const std::u16string k_report_class = u"REPORT.IPM.SMStext.DR";

std::u16string text_of(PropList const& props, ULONG tag)
{
    const Prop* prop = find_prop(props, tag);
    return prop ? prop->as_text() : std::u16string();
}

std::int64_t number_of(PropList const& props, ULONG tag)
{
    const Prop* prop = find_prop(props, tag);
    return prop ? prop->number : 0;
}

PropList incoming_props(SmsParty const& sender, std::u16string const& text, std::u16string const& message_class,
    std::int64_t ticks)
{
    return {
        Prop::text(PR_SUBJECT, text),
        Prop::integer(PR_MESSAGE_FLAGS, 0),
        Prop::integer(PR_MSG_STATUS, k_sms_record),
        Prop::text(PR_MESSAGE_CLASS, message_class),
        Prop::text(PR_SENDER_NAME, sender.name.empty() ? sender.address : sender.name),
        Prop::text(PR_SENDER_EMAIL_ADDRESS, sender.address),
        Prop::integer(PR_MESSAGE_DELIVERY_TIME, ticks),
        Prop::integer(PR_LAST_MODIFICATION_TIME, ticks),
    };
}

std::optional<std::int64_t> sms_folder(MessageDb& db, FolderRole role)
{
    auto store = db.sms_store();
    return store ? db.folder_id(store->id, role) : std::nullopt;
}

std::vector<SmsParty> parties(std::vector<PropList> const& recipients)
{
    std::vector<SmsParty> result;
    for (auto const& recipient : recipients)
        result.push_back({ text_of(recipient, PR_DISPLAY_NAME), text_of(recipient, PR_EMAIL_ADDRESS) });
    return result;
}

StoredSms stored_sms(FolderRole role, MessageRecord const& record)
{
    StoredSms sms;
    sms.folder = folder_role_name(role);
    sms.entry_id = make_entry_id(EntryKind::message, record.id);
    sms.flags = static_cast<std::uint32_t>(number_of(record.props, PR_MESSAGE_FLAGS));
    const Prop* time = find_prop(record.props, PR_MESSAGE_DELIVERY_TIME);
    if (!time)
        time = find_prop(record.props, PR_LAST_MODIFICATION_TIME);
    // Divided first: any stored value, however far off, stays in range.
    if (time)
        sms.time_ms = time->number / k_ticks_per_ms - detail::k_unix_epoch_ticks / k_ticks_per_ms;
    sms.message_class = text_of(record.props, PR_MESSAGE_CLASS);
    sms.sender = { text_of(record.props, PR_SENDER_NAME), text_of(record.props, PR_SENDER_EMAIL_ADDRESS) };
    sms.recipients = parties(record.recipients);
    sms.body = text_of(record.props, PR_SUBJECT);
    sms.submitted = record.submitted;
    return sms;
}

} // namespace

EntryIdBytes deliver_sms(std::u16string const& from, std::u16string const& name, std::u16string const& text,
    std::optional<std::int64_t> time_ms)
{
    auto db = MessageDb::current();
    if (!db)
        return {};
    auto inbox = db->sms_inbox();
    if (!inbox)
        return {};
    // From 1601 to the last time a FILETIME can hold as a signed count.
    constexpr std::int64_t earliest = -detail::k_unix_epoch_ticks / k_ticks_per_ms;
    constexpr std::int64_t latest = (std::numeric_limits<std::int64_t>::max() - detail::k_unix_epoch_ticks) / k_ticks_per_ms;
    if (time_ms && (*time_ms < earliest || *time_ms > latest))
        return {};
    auto ticks = time_ms ? detail::k_unix_epoch_ticks + *time_ms * k_ticks_per_ms : detail::now_ticks();
    auto id = db->create_message(*inbox, incoming_props({ name, from }, text, k_sms_class, ticks));
    if (!id)
        return {};
    publish_unread_count(*db);
    return make_entry_id(EntryKind::message, *id);
}

std::optional<TransportResult> run_transport(bool reports)
{
    auto db = MessageDb::current();
    if (!db)
        return std::nullopt;
    auto outbox = sms_folder(*db, FolderRole::outbox);
    auto sent = sms_folder(*db, FolderRole::sent);
    auto inbox = db->sms_inbox();
    if (!outbox || !sent || !inbox || db->connection().read_only())
        return std::nullopt;
    TransportResult result;
    for (auto id : db->submitted_messages(*outbox)) {
        // The message is read, sent and reported on in one transaction: another transport that
        // sent it first leaves it out of Outbox, and this one then neither sends nor reports it.
        Transaction transaction(db->connection());
        if (!transaction.active())
            continue;
        auto message = db->message(id);
        if (!message)
            continue;
        auto now = detail::now_ticks();
        auto flags = number_of(message->props, PR_MESSAGE_FLAGS) & ~std::int64_t(MSGFLAG_UNSENT);
        if (!db->send_submitted(id, *outbox, *sent,
                { Prop::integer(PR_MESSAGE_FLAGS, flags), Prop::integer(PR_LAST_MODIFICATION_TIME, now) }))
            continue;
        std::vector<EntryIdBytes> made;
        bool reported = true;
        if (reports && number_of(message->props, PR_PROOF_OF_DELIVERY_REQUESTED) != 0) {
            for (auto const& recipient : parties(message->recipients)) {
                auto report = db->create_message(*inbox,
                    incoming_props(recipient, u"Message to " + recipient.address + u" delivered", k_report_class, now));
                reported = reported && report;
                if (report)
                    made.push_back(make_entry_id(EntryKind::message, *report));
            }
        }
        if (!reported || !transaction.commit())
            continue;
        result.sent.push_back(make_entry_id(EntryKind::message, id));
        result.reports.insert(result.reports.end(), made.begin(), made.end());
    }
    if (!result.reports.empty())
        publish_unread_count(*db);
    return result;
}

bool publish_unread_count()
{
    auto db = MessageDb::current();
    return db && SUCCEEDED(publish_unread_count(*db));
}

std::optional<std::vector<StoredSms>> list_sms(std::string const& folder)
{
    std::vector<FolderRole> roles { FolderRole::inbox, FolderRole::sent, FolderRole::drafts, FolderRole::outbox };
    if (!folder.empty()) {
        auto role = folder_role_from_name(folder);
        if (!role || *role == FolderRole::root)
            return std::nullopt;
        roles = { *role };
    }
    auto db = MessageDb::current();
    if (!db)
        return std::nullopt;
    std::vector<StoredSms> result;
    auto everything = std::numeric_limits<std::int64_t>::max();
    auto now = db->snapshot();
    if (!now)
        return std::nullopt;
    for (auto role : roles) {
        auto id = sms_folder(*db, role);
        auto ids = id ? db->message_ids(*id, *now, 0, 0, everything) : std::nullopt;
        if (!ids)
            return std::nullopt;
        for (auto message_id : *ids) {
            if (auto record = db->message(message_id))
                result.push_back(stored_sms(role, *record));
        }
    }
    return result;
}

bool rename_message_store(std::u16string const& from, std::u16string const& to)
{
    auto db = MessageDb::current();
    return db && db->rename_store(from, to);
}

std::string entry_id_text(EntryIdBytes const& entry_id)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : entry_id) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::uint64_t mapi_live_objects() { return mapi::live_objects(); }
std::uint64_t mapi_live_buffers() { return mapi::live_buffers(); }

} // namespace device
