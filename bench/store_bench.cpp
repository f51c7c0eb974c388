// The SMS store read through SmsStore and the phone's MAPI, against plain SQLite reads of the
// same rows of system/messages.db.
#include "bench_device.h"
#include "compare.h"

#include <chat/store/sms_store.h>

#include <device/control.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int chat_count = 200;
constexpr int messages_per_chat = 50;

// A phone whose SMS store holds 10,000 messages in 200 chats: per chat 30 incoming messages in
// the inbox and 20 sent ones, each with one recipient.
class StoreFixture {
public:
    static StoreFixture& instance()
    {
        static StoreFixture fixture;
        return fixture;
    }

    ~StoreFixture()
    {
        for (auto* statement : { m_count, m_ids, m_props, m_recipients, m_data_version })
            sqlite3_finalize(statement);
        sqlite3_finalize(m_touch);
        sqlite3_close(m_db);
        sqlite3_close(m_writer);
    }

    sqlite3_stmt* count() const { return m_count; }
    sqlite3_stmt* ids() const { return m_ids; }
    sqlite3_stmt* props() const { return m_props; }
    sqlite3_stmt* recipients() const { return m_recipients; }
    sqlite3_stmt* data_version() const { return m_data_version; }
    std::vector<std::int64_t> const& folders() const { return m_folders; }

    // Another program's write, committed on a connection of its own: the first message's
    // modification time (property 0x3008) moves on by one tick.
    void touch()
    {
        if (sqlite3_step(m_touch) != SQLITE_DONE || sqlite3_changes(m_writer) != 1)
            throw std::runtime_error(sqlite3_errmsg(m_writer));
        sqlite3_reset(m_touch);
    }

private:
    StoreFixture()
    {
        m_root = bench::device_root();
        fill();
        open_reference();
    }

    static void fill()
    {
        SmsStore store;
        std::u16string const text = u"See you at the station at half past six, the train is late again.";
        std::int64_t ticks = 133000000000000000LL;
        for (int chat = 0; chat < chat_count; ++chat) {
            std::u16string number = u"+7912000";
            for (char digit : std::to_string(1000 + chat))
                number += static_cast<char16_t>(digit);
            MessageParty peer { u"Contact " + number.substr(8), number };
            for (int i = 0; i < messages_per_chat; ++i) {
                SmsMessage message;
                message.body = text;
                message.time = FileTime::from_ticks(ticks += 600000000);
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

    void open_reference()
    {
        std::string path = m_root + "/system/messages.db";
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open messages.db");
        auto prepare = [&](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
            return statement;
        };
        m_count = prepare("SELECT COUNT(*) FROM messages WHERE folder = ?1");
        m_data_version = prepare("PRAGMA data_version");
        m_ids = prepare("SELECT id FROM messages WHERE folder = ?1 ORDER BY id");
        m_props = prepare("SELECT m.folder, m.submitted, p.tag, p.value FROM messages m "
                          "LEFT JOIN props p ON p.message = m.id WHERE m.id = ?1");
        m_recipients = prepare("SELECT position, tag, value FROM recipients WHERE message = ?1 ORDER BY position, seq");
        sqlite3_stmt* folders = prepare("SELECT f.id FROM folders f JOIN stores s ON s.id = f.store "
                                        "WHERE s.kind = 'sms' AND f.role BETWEEN 1 AND 4 ORDER BY f.role");
        while (sqlite3_step(folders) == SQLITE_ROW)
            m_folders.push_back(sqlite3_column_int64(folders, 0));
        sqlite3_finalize(folders);

        if (sqlite3_open_v2(path.c_str(), &m_writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open messages.db for writing");
        sqlite3_busy_timeout(m_writer, 10000);
        if (sqlite3_prepare_v2(m_writer, "UPDATE props SET value = value + 1 WHERE message = (SELECT MIN(id) FROM messages) AND prop_id = 12296",
                -1, &m_touch, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_writer));
    }

    std::string m_root;
    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_count { nullptr };
    sqlite3_stmt* m_ids { nullptr };
    sqlite3_stmt* m_props { nullptr };
    sqlite3_stmt* m_recipients { nullptr };
    sqlite3_stmt* m_data_version { nullptr };
    sqlite3* m_writer { nullptr };
    sqlite3_stmt* m_touch { nullptr };
    std::vector<std::int64_t> m_folders;
};

std::u16string text_column(sqlite3_stmt* statement, int column)
{
    auto const* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) / 2;
    std::u16string text(size, u'\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

std::int64_t count_rows(sqlite3_stmt* count, std::int64_t folder)
{
    sqlite3_bind_int64(count, 1, folder);
    sqlite3_step(count);
    std::int64_t rows = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    return rows;
}

// The message as the reference reads it: the rows the store reads, which are its message row
// (folder and submission) with every property row, and the recipient rows of a sent one.
void read_plain(StoreFixture const& fixture, std::int64_t id, SmsMessage& message)
{
    sqlite3_stmt* props = fixture.props();
    sqlite3_bind_int64(props, 1, id);
    bool first = true;
    while (sqlite3_step(props) == SQLITE_ROW) {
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
    if (!(message.flags & message_flag_from_me))
        return;
    sqlite3_stmt* recipients = fixture.recipients();
    sqlite3_bind_int64(recipients, 1, id);
    std::int64_t position = -1;
    while (sqlite3_step(recipients) == SQLITE_ROW) {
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

void full_scan_ours(benchmark::State& state)
{
    StoreFixture::instance();
    std::int64_t read = 0;
    for (auto _ : state) {
        SmsStore store;
        for (int folder = folder_inbox; folder <= folder_outbox; ++folder) {
            MapiFolder& contents = store.folder(folder);
            for (std::int32_t i = 0, n = contents.get_length(); i < n; ++i) {
                SmsMessage message;
                read += store.read_sms(contents.get_id(i), message) ? 1 : 0;
                benchmark::DoNotOptimize(message);
            }
        }
    }
    if (read != static_cast<std::int64_t>(state.iterations()) * chat_count * messages_per_chat)
        state.SkipWithError("not every message was read");
}

void full_scan_reference(benchmark::State& state)
{
    auto const& fixture = StoreFixture::instance();
    std::int64_t read = 0;
    for (auto _ : state) {
        for (auto folder : fixture.folders()) {
            benchmark::DoNotOptimize(count_rows(fixture.count(), folder));
            std::vector<std::int64_t> ids;
            sqlite3_stmt* query = fixture.ids();
            sqlite3_bind_int64(query, 1, folder);
            while (sqlite3_step(query) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(query, 0));
            sqlite3_reset(query);
            for (auto id : ids) {
                SmsMessage message;
                read_plain(fixture, id, message);
                ++read;
                benchmark::DoNotOptimize(message);
            }
        }
    }
    if (read != static_cast<std::int64_t>(state.iterations()) * chat_count * messages_per_chat)
        state.SkipWithError("not every message was read");
}

// What a plain SQLite program does to answer "how many messages in each folder" again and
// again: one PRAGMA data_version a poll, and the four counts again only when it moved.
class PlainPoll {
public:
    explicit PlainPoll(StoreFixture const& fixture) : m_fixture(fixture), m_counts(fixture.folders().size()) { }

    std::int64_t poll()
    {
        sqlite3_stmt* version = m_fixture.data_version();
        sqlite3_step(version);
        std::int64_t now = sqlite3_column_int64(version, 0);
        sqlite3_reset(version);
        if (!m_counted || now != m_version) {
            for (std::size_t i = 0; i < m_counts.size(); ++i)
                m_counts[i] = count_rows(m_fixture.count(), m_fixture.folders()[i]);
            m_version = now;
            m_counted = true;
            ++m_recounts;
        }
        std::int64_t total = 0;
        for (auto count : m_counts)
            total += count;
        return total;
    }

    std::int64_t recounts() const { return m_recounts; }

private:
    StoreFixture const& m_fixture;
    std::vector<std::int64_t> m_counts;
    std::int64_t m_recounts { 0 };
    std::int64_t m_version { 0 };
    bool m_counted { false };
};

std::int64_t poll_store(SmsStore& store)
{
    std::int64_t total = 0;
    for (int folder = folder_inbox; folder <= folder_outbox; ++folder)
        total += store.folder(folder).get_length();
    return total;
}

constexpr std::int64_t k_all_messages = chat_count * messages_per_chat;

void poll_ours(benchmark::State& state)
{
    StoreFixture::instance();
    SmsStore store;
    for (auto _ : state) {
        if (poll_store(store) != k_all_messages)
            state.SkipWithError("a wrong count");
    }
}

void poll_reference(benchmark::State& state)
{
    PlainPoll plain(StoreFixture::instance());
    for (auto _ : state) {
        if (plain.poll() != k_all_messages)
            state.SkipWithError("a wrong count");
    }
}

// Between two polls another program writes to the store (one committed row change, untimed),
// so every poll counts anew on both sides.
void poll_changed_ours(benchmark::State& state)
{
    auto& fixture = StoreFixture::instance();
    SmsStore store;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.touch();
        state.ResumeTiming();
        if (poll_store(store) != k_all_messages)
            state.SkipWithError("a wrong count");
    }
}

void poll_changed_reference(benchmark::State& state)
{
    auto& fixture = StoreFixture::instance();
    PlainPoll plain(fixture);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.touch();
        state.ResumeTiming();
        if (plain.poll() != k_all_messages)
            state.SkipWithError("a wrong count");
    }
    if (plain.recounts() != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a poll did not see the change");
}

bench::Comparison full_scan("store_full_scan", full_scan_ours, full_scan_reference);
bench::Comparison poll("store_poll", poll_ours, poll_reference);
bench::Comparison poll_changed("store_poll_changed", poll_changed_ours, poll_changed_reference);

} // namespace
