/*
 * Fills a phone's SMS store with generated chats and reads the messages back straight from its
 * SQLite database. Both fill functions go through one template and differ in the number of chats
 * and the messages given to each. PlainMessages prepares its statements once and reuses them by
 * binding, stepping and resetting, so a statement must be reset before its next use. The folder
 * ids collected on construction feed the counting and listing calls, and the listed message ids
 * feed read. The database must exist before a PlainMessages is made, since it is opened read-only.
 */
#include "sms_phone.h"

#include <chat/sms/sms_store.h>

#include <device/control.h>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace bench {

// Chat 7 gives "+79120001007". The prefix is eight characters long, and fill_chats relies on that
// when it cuts the contact's name from position 8.
std::u16string sms_chat_number(int chat)
{
    std::u16string number = u"+7912000";
    for (char digit : std::to_string(1000 + chat))
        number += static_cast<char16_t>(digit);
    return number;
}

namespace {

// Chat c gets messages_of(c) messages, three incoming (read) of every five, oldest chat first.
template <typename Count>
void fill_chats(int chats, Count messages_of)
{
    SmsStore store;
    std::u16string const text = u"See you at the station at half past six, the train is late again.";
    // Runs on across chats and is never restarted, so each message is newer than all those saved
    // before it. The step of 600,000,000 ticks of 100 ns is one minute.
    std::int64_t ticks = 133000000000000000LL;
    for (int chat = 0; chat < chats; ++chat) {
        std::u16string const number = sms_chat_number(chat);
        MessageParty peer { u"Contact " + number.substr(8), number };
        for (int i = 0; i < messages_of(chat); ++i) {
            SmsMessage message;
            message.body = text;
            message.time = FileTime::from_ticks(ticks += 600000000);
            // i % 5 of 0, 1 or 2 is incoming, 3 or 4 is sent, so 50 messages split into 30 and 20.
            bool incoming = i % 5 < 3;
            if (incoming) {
                message.sender = peer;
                message.flags = message_flag_read;
            } else {
                message.recipients = { peer };
                message.flags = message_flag_from_me;
            }
            if (!store.folder(incoming ? folder_inbox : folder_sent).save_sms(message))
                throw std::runtime_error("cannot fill the store");
        }
    }
}

} // namespace

void fill_sms_store()
{
    fill_chats(sms_chat_count, [](int) { return sms_messages_per_chat; });
}

// The total stays at 500 + 190 * 50 = 10,000. Chat 0 is filled first, so its messages are the
// oldest in the store.
void fill_long_chat_store()
{
    fill_chats(long_chat_chats, [](int chat) { return chat == 0 ? long_chat_messages : sms_messages_per_chat; });
}

PlainMessages::PlainMessages()
{
    std::string path = device::root() + "/system/messages.db";
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open messages.db");
    m_count = prepare("SELECT COUNT(*) FROM messages WHERE folder = ?1");
    m_ids = prepare("SELECT id FROM messages WHERE folder = ?1 ORDER BY id");
    // The left join keeps a message without properties as one row with a null tag, which reads as
    // 0 and matches no case in read.
    m_props = prepare("SELECT m.folder, m.submitted, p.tag, p.value FROM messages m "
                      "LEFT JOIN props p ON p.message = m.id WHERE m.id = ?1");
    // Ordering by position keeps the rows of one recipient together, which read needs to group
    // them.
    m_recipients = prepare("SELECT position, tag, value FROM recipients WHERE message = ?1 ORDER BY position, seq");
    sqlite3_stmt* folders = prepare("SELECT f.id FROM folders f JOIN stores s ON s.id = f.store "
                                    "WHERE s.kind = 'sms' AND f.role BETWEEN 1 AND 4 ORDER BY f.role");
    while (sqlite3_step(folders) == SQLITE_ROW)
        m_folders.push_back(sqlite3_column_int64(folders, 0));
    sqlite3_finalize(folders);
}

// Statements go first because sqlite3_close refuses to close a connection that still has
// unfinalized ones.
PlainMessages::~PlainMessages()
{
    for (auto* statement : { m_count, m_ids, m_props, m_recipients })
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

// The caller owns the returned statement: the constructor finalizes the folder query itself, the
// destructor the four members.
sqlite3_stmt* PlainMessages::prepare(char const* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return statement;
}

// COUNT yields a row even for an empty folder, so one step is enough. The value is taken before
// the reset, which ends the row.
std::int64_t PlainMessages::count_rows(std::int64_t folder)
{
    sqlite3_bind_int64(m_count, 1, folder);
    sqlite3_step(m_count);
    std::int64_t rows = sqlite3_column_int64(m_count, 0);
    sqlite3_reset(m_count);
    return rows;
}

std::vector<std::int64_t> PlainMessages::ids(std::int64_t folder)
{
    std::vector<std::int64_t> ids;
    sqlite3_bind_int64(m_ids, 1, folder);
    while (sqlite3_step(m_ids) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(m_ids, 0));
    sqlite3_reset(m_ids);
    return ids;
}

// Joins each pair of bytes low byte first, so 0x41 0x04 becomes 0x0441 whatever the host's byte
// order. A null column has size 0 and gives an empty string.
std::u16string text_column(sqlite3_stmt* statement, int column)
{
    auto const* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) / 2;
    std::u16string text(size, u'\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

// Pass a freshly made message: fields without a matching row keep their old values, and recipients
// are appended to those already there.
void PlainMessages::read(std::int64_t id, SmsMessage& message)
{
    sqlite3_stmt* props = m_props;
    sqlite3_bind_int64(props, 1, id);
    bool first = true;
    while (sqlite3_step(props) == SQLITE_ROW) {
        // Folder and submitted repeat on every joined row, so they are read from the first one
        // alone.
        if (first) {
            benchmark::DoNotOptimize(sqlite3_column_int64(props, 0));
            benchmark::DoNotOptimize(sqlite3_column_int64(props, 1));
            first = false;
        }
        auto tag = static_cast<ULONG>(sqlite3_column_int64(props, 2));
        switch (tag) {
        case PR_SUBJECT:
            message.body = text_column(props, 3);
            break;
        case PR_SENDER_NAME:
            message.sender.name = text_column(props, 3);
            break;
        case PR_SENDER_EMAIL_ADDRESS:
            message.sender.address = text_column(props, 3);
            break;
        case PR_MESSAGE_CLASS: {
            auto message_class = text_column(props, 3);
            if (message_class == u"REPORT.IPM.SMStext.DR")
                message.report_kind = report_delivery;
            else if (message_class == u"REPORT.IPM.SMStext.NDR")
                message.report_kind = report_non_delivery;
            break;
        }
        case PR_MESSAGE_FLAGS:
            message.flags = static_cast<std::uint32_t>(sqlite3_column_int64(props, 3));
            break;
        case PR_MESSAGE_DELIVERY_TIME:
            message.time = FileTime::from_ticks(sqlite3_column_int64(props, 3));
            break;
        default:
            break;
        }
    }
    sqlite3_reset(props);
    // Tested only after the loop, since the property rows come in no set order and the flags may
    // arrive last.
    if (!(message.flags & message_flag_from_me))
        return;
    sqlite3_stmt* recipients = m_recipients;
    sqlite3_bind_int64(recipients, 1, id);
    std::int64_t position = -1;
    while (sqlite3_step(recipients) == SQLITE_ROW) {
        // A change of position starts a new recipient: rows at positions 0, 0, 1 make two, the
        // first built from two rows.
        if (sqlite3_column_int64(recipients, 0) != position) {
            position = sqlite3_column_int64(recipients, 0);
            message.recipients.emplace_back();
        }
        auto tag = static_cast<ULONG>(sqlite3_column_int64(recipients, 1));
        if (tag == PR_DISPLAY_NAME)
            message.recipients.back().name = text_column(recipients, 2);
        else if (tag == PR_EMAIL_ADDRESS)
            message.recipients.back().address = text_column(recipients, 2);
    }
    sqlite3_reset(recipients);
}

} // namespace bench
