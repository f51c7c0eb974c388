// The SMS store of a benchmark phone made with bench::sms_messages: 10,000 messages in 200 chats
// (per chat 30 read incoming messages in the inbox and 20 sent ones with one recipient), and plain
// SQLite reads of its rows for the references.
#pragma once

#include <chat/sms/sms_message.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int sms_chat_count = 200;
constexpr int sms_messages_per_chat = 50;

// The number of chat c (0 to 199): "+7912000" and 1000 + c.
std::u16string sms_chat_number(int chat);

// Fills the store of the selected phone (BenchPhone does, once per process).
void fill_sms_store();

// A store of the same 10,000 messages where chat 0 is long: its 500 messages come first (three
// incoming of every five, all read), then chats 1 to 190 of 50 each.
constexpr int long_chat_messages = 500;
constexpr int long_chat_chats = 1 + (sms_chat_count * sms_messages_per_chat - long_chat_messages) / sms_messages_per_chat;
void fill_long_chat_store();

// A read-only connection to the selected phone's system/messages.db with the statements the references use.
class PlainMessages {
public:
    PlainMessages();
    ~PlainMessages();
    PlainMessages(PlainMessages const&) = delete;
    PlainMessages& operator=(PlainMessages const&) = delete;

    std::int64_t count_rows(std::int64_t folder);
    // The message ids of a folder in id order.
    std::vector<std::int64_t> ids(std::int64_t folder);
    // The message as the store reads it: its message row with every property row, and the
    // recipient rows of a sent one.
    void read(std::int64_t id, SmsMessage& message);
    // The SMS store's inbox, sent items, drafts and outbox.
    std::vector<std::int64_t> const& folders() const { return m_folders; }

private:
    sqlite3_stmt* prepare(char const* sql);

    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_count { nullptr };
    sqlite3_stmt* m_ids { nullptr };
    sqlite3_stmt* m_props { nullptr };
    sqlite3_stmt* m_recipients { nullptr };
    std::vector<std::int64_t> m_folders;
};

// A little-endian UTF-16 text column.
std::u16string text_column(sqlite3_stmt* statement, int column);

} // namespace bench
