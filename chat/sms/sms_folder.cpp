// One folder of the SMS store: its row count, its entry ids, and making and deleting messages.
#include <chat/sms/sms_props.h>
#include <chat/sms/sms_store.h>

#include <foundation/log/log.h>
#include <foundation/registry/registry.h>
#include <foundation/text/number.h>
#include <foundation/time/time_zone.h>

#include <cstring>

namespace {

// The most rows one QueryRows call asks for: reading ids from row 0 upwards takes one call for
// rows 0 to 999, the next for 1000 to 1999, and so on.
constexpr LONG window_rows = 1000;
constexpr LONG sms_record_status = 0x40000;

// The value borrows the text's characters, so the string passed in must stay alive and unchanged
// until the MAPI call that uses the value has returned.
SPropValue text_value(ULONG tag, std::u16string const& text)
{
    SPropValue value {};
    value.ulPropTag = tag;
    // The store copies the text; it is never written through this pointer.
    value.Value.lpszW = const_cast<LPWSTR>(text.c_str());
    return value;
}

SPropValue long_value(ULONG tag, LONG number)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.l = number;
    return value;
}

SPropValue time_value(ULONG tag, FileTime const& time)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.ft = time.to_filetime();
    return value;
}

// A report kind other than the two reports gets the ordinary message class.
const char16_t* message_class(std::int32_t report_kind)
{
    if (report_kind == report_delivery)
        return u"REPORT.IPM.SMStext.DR";
    if (report_kind == report_non_delivery)
        return u"REPORT.IPM.SMStext.NDR";
    return u"IPM.SMStext";
}

// The SMSDeliveryNotify setting; a missing value is 0.
DWORD delivery_notification()
{
    DWORD value = 0;
    reg_get_dword(u"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSDeliveryNotify", value);
    get_log() << u"delivery_notification:" << format_int64(value) << u"\n";
    return value;
}

// Adds the recipients, each as {PR_RECIPIENT_TYPE, PR_ADDRTYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS}.
bool add_recipients(IMessage* message, std::vector<MessageParty> const& recipients)
{
    static const std::u16string address_type = u"SMS";
    auto count = static_cast<ULONG>(recipients.size());
    MapiBuffer<ADRLIST> list;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(count)), reinterpret_cast<void**>(list.out())) != S_OK)
        return false;
    list->cEntries = 0;
    // Each recipient's properties are a separate allocation with its own owner, because freeing
    // the list's buffer does not free what its entries point to. All of them live until
    // ModifyRecipients has returned and are freed on the early returns too.
    std::vector<MapiBuffer<SPropValue>> entries(count);
    for (ULONG i = 0; i < count; ++i) {
        if (MAPIAllocateBuffer(4 * sizeof(SPropValue), reinterpret_cast<void**>(entries[i].out())) != S_OK)
            return false;
        SPropValue* values = entries[i].get();
        values[0] = long_value(PR_RECIPIENT_TYPE, MAPI_TO);
        values[1] = text_value(PR_ADDRTYPE, address_type);
        values[2] = text_value(PR_DISPLAY_NAME, recipients[i].name);
        values[3] = text_value(PR_EMAIL_ADDRESS, recipients[i].address);
        ADRENTRY& entry = *(list->aEntries + i);
        entry.ulReserved1 = 0;
        entry.cValues = 4;
        entry.rgPropVals = values;
        // Raised only once the entry is filled, so the count never covers an unset entry.
        list->cEntries = i + 1;
    }
    return message->ModifyRecipients(MODRECIP_ADD, list.get()) == S_OK;
}

} // namespace

// Forgets the ids and also the open table, so the next get_id has to open a new table and seek.
void MapiFolder::drop_window()
{
    m_table.reset();
    m_ids.clear();
    m_missing.clear();
    m_first_row = 0;
}

// Fills the window with up to window_rows ids starting at the index. On success m_first_row is the
// index and m_ids and m_missing hold one element per row read; on failure the window is empty and
// the table released, so a later call starts afresh.
bool MapiFolder::read_window(std::int32_t index)
{
    // The rows right after the window come from the same table, which goes on where it stopped;
    // any other row opens a new table and seeks to it.
    bool const next = m_table && !m_ids.empty() && index == m_first_row + static_cast<std::int32_t>(m_ids.size());
    if (!next) {
        drop_window();
        if (!m_folder || m_folder->GetContentsTable(0, m_table.out()) != S_OK || !m_table) {
            m_table.reset();
            get_log() << u"GetContentsTable in get_id failed\n";
            return false;
        }
        if (m_table->SeekRow(BOOKMARK_BEGINNING, index, nullptr) != S_OK) {
            drop_window();
            get_log() << u"SeekRow failed\n";
            return false;
        }
    }
    RowSet rows;
    // No rows at all, as when the index lies past the end, counts as a failure.
    if (m_table->QueryRows(window_rows, 0, rows.out()) != S_OK || !rows || rows->cRows == 0) {
        drop_window();
        get_log() << u"QueryRows failed\n";
        return false;
    }
    // Every id of the window in one block; the ids handed out are views onto it.
    ULONG const count = rows->cRows;
    // The first pass adds up the id sizes so that one allocation is enough; the second copies the
    // ids one after another. Ids of 20, 0 and 24 bytes make a block of 44, with slices at offsets
    // 0 and 20 and an empty id between them.
    std::int32_t total = 0;
    for (ULONG i = 0; i < count; ++i) {
        SRow const& row = rows->aRow[i];
        if (row.cValues > 0 && row.lpProps && PROP_TYPE(row.lpProps[0].ulPropTag) == PT_BINARY)
            total += static_cast<std::int32_t>(row.lpProps[0].Value.bin.cb);
    }
    Blob block(total);
    std::uint8_t* bytes = total > 0 ? block.writable_data() : nullptr;
    m_first_row = index;
    m_ids.assign(count, Blob());
    m_missing.assign(count, false);
    std::int32_t offset = 0;
    for (ULONG i = 0; i < count; ++i) {
        SRow const& row = rows->aRow[i];
        // A row whose first property is not binary is marked missing, which get_id logs and does
        // not keep. A binary but empty id is not marked and stays an empty Blob.
        if (row.cValues == 0 || !row.lpProps || PROP_TYPE(row.lpProps[0].ulPropTag) != PT_BINARY) {
            m_missing[i] = true;
            continue;
        }
        SBinary const& id = row.lpProps[0].Value.bin;
        if (id.cb == 0 || !id.lpb)
            continue;
        std::memcpy(bytes + offset, id.lpb, id.cb);
        m_ids[i] = Blob::slice(block, offset, static_cast<std::int32_t>(id.cb));
        offset += static_cast<std::int32_t>(id.cb);
    }
    return true;
}

// Opens a table of its own for the count, leaving the window's table at its position. Returns -1
// on failure and then changes neither the window nor the last length.
std::int32_t MapiFolder::get_length()
{
    ComPtr<IMAPITable> table;
    if (!m_folder || m_folder->GetContentsTable(0, table.out()) != S_OK || !table) {
        get_log() << u"GetContentsTable in get_length failed\n";
        return -1;
    }
    ULONG count = 0;
    if (table->GetRowCount(0, &count) != S_OK) {
        get_log() << u"GetRowCount failed\n";
        return -1;
    }
    auto length = static_cast<std::int32_t>(count);
    // Rows came or went since the window was read: its ids no longer sit at their rows.
    if (length != m_last_length)
        drop_window();
    m_last_length = length;
    return length;
}

Blob MapiFolder::get_id(std::int32_t index)
{
    if (index < 0)
        return Blob();
    bool const covered
        = !m_ids.empty() && index >= m_first_row && index - m_first_row < static_cast<std::int32_t>(m_ids.size());
    if (!covered && !read_window(index))
        return Blob();
    // With a window starting at row 1000, index 1234 is element 234; right after read_window the
    // element is 0, as the new window starts at the index.
    auto const row = static_cast<std::size_t>(index - m_first_row);
    if (m_missing[row]) {
        get_log() << u"No entry id in row " << index << u"\n";
        // Not kept: the next look at these rows asks the table again.
        drop_window();
        return Blob();
    }
    return m_ids[row];
}

bool MapiFolder::delete_entry(Blob const& entry_id)
{
    // MAPI's structure has no const pointer; it refers to the Blob's own bytes for the length of
    // the call.
    SBinary id { static_cast<ULONG>(entry_id.length()), const_cast<BYTE*>(entry_id.data()) };
    ENTRYLIST list { 1, &id };
    if (!m_folder || m_folder->DeleteMessages(&list, 0, nullptr, 0) != S_OK) {
        get_log() << u"DeleteMessages failed\n";
        return false;
    }
    return true;
}

bool MapiFolder::delete_sms(SmsMessage const& message) { return delete_entry(message.entry_id); }

bool MapiFolder::delete_sms(ChatMessage const& message) { return delete_entry(message.entry_id); }

// Undoes CreateMessage when a later step fails, so that no half-made message stays in the folder.
// Deleting needs the message's entry id; if that cannot be read, the message is left and the
// failure logged.
void MapiFolder::discard(IMessage* message)
{
    HRESULT result = S_OK;
    auto id = get_prop(message, PR_ENTRYID, result);
    if (!id) {
        get_log() << u"Unable to discard the message, code" << result << u"\n";
        return;
    }
    delete_entry(Blob(static_cast<std::int32_t>(id->Value.bin.cb), id->Value.bin.lpb));
}

// Makes a message in this folder and fills in its recipients and properties. The caller's pointer
// is set only after all steps have succeeded; on a false return it is empty.
bool MapiFolder::create_sms(SmsMessage const& message, ComPtr<IMessage>& created)
{
    created.reset();
    ComPtr<IMessage> made;
    if (!m_folder || m_folder->CreateMessage(nullptr, 0, made.out()) != S_OK || !made) {
        get_log() << u"CreateMessage failed\n";
        return false;
    }
    set_unicode_property(made.get());

    if (!message.recipients.empty() && !add_recipients(made.get(), message.recipients)) {
        get_log() << u"ModifyRecipients failed\n";
        discard(made.get());
        return false;
    }

    // Kept in a named string because text_value stores a pointer: a temporary made from the
    // literal would be gone before SetProps reads it.
    std::u16string const class_name = message_class(message.report_kind);
    std::vector<SPropValue> values;
    // The text of the SMS goes into the subject; no body property is set.
    values.push_back(text_value(PR_SUBJECT, message.body));
    values.push_back(long_value(PR_MSG_STATUS, sms_record_status));
    values.push_back(long_value(PR_MESSAGE_FLAGS, static_cast<LONG>(message.flags)));
    values.push_back(text_value(PR_MESSAGE_CLASS, class_name));
    if (!is_incoming(message)) {
        SPropValue proof {};
        proof.ulPropTag = PR_PROOF_OF_DELIVERY_REQUESTED;
        // The field is 16 bits wide, so only the setting's low half is kept: 1 stays 1.
        proof.Value.b = static_cast<unsigned short>(delivery_notification() & 0xFFFF);
        values.push_back(proof);
    }
    if (!message.sender.name.empty())
        values.push_back(text_value(PR_SENDER_NAME, message.sender.name));
    if (!message.sender.address.empty())
        values.push_back(text_value(PR_SENDER_EMAIL_ADDRESS, message.sender.address));
    // A default time means none was given, as in send_sms, and both time properties are then left
    // out.
    if (message.time != FileTime()) {
        // Messages carry local time and MAPI holds UTC: 14:30 in a zone two hours ahead is written
        // as 12:30.
        FileTime utc = local_to_utc_time(message.time);
        values.push_back(time_value(PR_MESSAGE_DELIVERY_TIME, utc));
        values.push_back(time_value(PR_LAST_MODIFICATION_TIME, utc));
    }
    if (made->SetProps(static_cast<ULONG>(values.size()), values.data(), nullptr) != S_OK) {
        get_log() << u"SetProps failed\n";
        discard(made.get());
        return false;
    }
    created = std::move(made);
    return true;
}

// Stores the message without submitting it; the reference to the new message is released on
// return.
bool MapiFolder::save_sms(SmsMessage const& message)
{
    ComPtr<IMessage> created;
    if (!create_sms(message, created)) {
        get_log() << u"create_sms failed\n";
        return false;
    }
    return true;
}

bool MapiFolder::send_sms(std::vector<MessageParty> const& recipients, std::u16string const& body)
{
    SmsMessage message;
    message.recipients = recipients;
    message.body = body;
    // 0x20 | 0x08 = 0x28. The from-me bit makes is_incoming false, so create_sms also adds the
    // delivery proof property.
    message.flags = message_flag_from_me | message_flag_unsent;
    ComPtr<IMessage> created;
    if (!create_sms(message, created)) {
        get_log() << u"create_sms failed\n";
        return false;
    }
    // True from here means that the message was submitted, not that it has been delivered.
    if (created->SubmitMessage(0) != S_OK) {
        get_log() << u"SubmitMessage failed\n";
        discard(created.get());
        return false;
    }
    return true;
}
