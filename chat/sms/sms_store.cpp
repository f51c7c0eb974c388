// The SMS store: its session and folders, reading a message and marking it read.
#include <chat/sms/sms_props.h>
#include <chat/sms/sms_store.h>

#include <foundation/log/log.h>

namespace {

// The folders' entry-id properties of the message store, in folder index order.
constexpr ULONG folder_tags[sms_folder_total] = {
    PR_CE_IPM_INBOX_ENTRYID,
    PR_IPM_SENTMAIL_ENTRYID,
    PR_CE_IPM_DRAFTS_ENTRYID,
    PR_IPM_OUTBOX_ENTRYID,
    PR_IPM_SUBTREE_ENTRYID,
};

// A text column of a table row, found by its tag wherever it stands; empty when absent.
std::u16string column_text(SRow const& row, ULONG tag)
{
    for (ULONG i = 0; i < row.cValues; ++i) {
        SPropValue const& value = row.lpProps[i];
        if (value.ulPropTag == tag && value.Value.lpszW)
            return value.Value.lpszW;
    }
    return {};
}

// The recipients in table order, up to a row that has neither a name nor an address. A table
// that cannot be read is a failure, not the end of the list.
bool read_recipients(IMessage* message, std::vector<MessageParty>& recipients)
{
    ComPtr<IMAPITable> table;
    if (message->GetRecipientTable(0, table.out()) != S_OK || !table) {
        get_log() << u"Unable to GetRecipientTable\n";
        return false;
    }
    for (;;) {
        RowSet rows;
        if (table->QueryRows(1, 0, rows.out()) != S_OK || !rows) {
            get_log() << u"QueryRows failed\n";
            return false;
        }
        if (rows->cRows == 0)
            break;
        SRow const& row = rows->aRow[0];
        if (!row.lpProps)
            break;
        MessageParty party { column_text(row, PR_DISPLAY_NAME), column_text(row, PR_EMAIL_ADDRESS) };
        if (party.name.empty() && party.address.empty())
            break;
        recipients.push_back(std::move(party));
    }
    return true;
}

std::int32_t report_kind_of(std::u16string const& message_class, std::int32_t otherwise)
{
    if (message_class == u"REPORT.IPM.SMStext.DR")
        return report_delivery;
    if (message_class == u"REPORT.IPM.SMStext.NDR")
        return report_non_delivery;
    return otherwise;
}

// Every field of the message but its entry id, in the store's order; false at the first one missing.
bool read_fields(IMessage* item, SmsMessage& message)
{
    if (!get_message_flags(item, message.flags) || !get_text_tag(item, PR_SUBJECT, message.body))
        return false;
    if (!get_time_tag(item, PR_MESSAGE_DELIVERY_TIME, message.time)
        && !get_time_tag(item, PR_LAST_MODIFICATION_TIME, message.time))
        return false;

    if (!is_incoming(message)) {
        if (!read_recipients(item, message.recipients))
            return false;
    } else {
        // A sender without a name (a message restored into a chat that had none) still has its
        // number, which is all a chat needs; only a missing address makes it unreadable.
        if (!get_text_tag(item, PR_SENDER_NAME, message.sender.name))
            message.sender.name.clear();
        if (!get_text_tag(item, PR_SENDER_EMAIL_ADDRESS, message.sender.address))
            return false;
    }

    std::u16string message_class;
    if (get_text_tag(item, PR_MESSAGE_CLASS, message_class))
        message.report_kind = report_kind_of(message_class, message.report_kind);
    return true;
}

} // namespace

SmsStore::SmsStore()
    : m_session(std::make_unique<MapiSession>())
{
    for (auto& folder : m_folders)
        folder = std::make_unique<MapiFolder>();
    for (int i = 0; i < sms_folder_total; ++i)
        m_session->open_folder(folder_tags[i], m_folders[static_cast<std::size_t>(i)]->folder());
}

SmsStore::~SmsStore()
{
    for (int i = sms_folder_total - 1; i >= 0; --i)
        m_folders[static_cast<std::size_t>(i)].reset();
    m_session.reset();
}

bool SmsStore::read_sms(Blob const& entry_id, SmsMessage& message)
{
    ComPtr<IMessage> item = m_session->open_message(entry_id);
    if (!item) {
        get_log() << u"No message in read_sms\n";
        return false;
    }
    message.entry_id = entry_id;
    if (read_fields(item.get(), message))
        return true;
    // A message is loaded once it has a peer: one that failed keeps none, so it is read again.
    message.sender = {};
    message.recipients.clear();
    return false;
}

bool SmsStore::set_sms_read(Blob const& entry_id, bool read)
{
    ComPtr<IMessage> item = m_session->open_message(entry_id);
    if (!item) {
        get_log() << u"No message in set_sms_read\n";
        return false;
    }
    std::uint32_t flags = 0;
    if (!get_message_flags(item.get(), flags))
        return false;
    if (((flags & message_flag_read) != 0) == read)
        return true;
    SPropValue value {};
    value.ulPropTag = PR_MESSAGE_FLAGS;
    value.Value.l = static_cast<LONG>(flags ^ message_flag_read);
    HRESULT result = item->SetProps(1, &value, nullptr);
    if (result != S_OK) {
        get_log() << u"Unable to set read, code:" << result << u"\n";
        return false;
    }
    return true;
}

bool SmsStore::send(std::vector<MessageParty> const& recipients, std::u16string const& body)
{
    return folder(folder_outbox).send_sms(recipients, body);
}
