// The SMS store read through SmsStore and the phone's MAPI, against plain SQLite reads of the
// same rows of system/messages.db.
#include "bench_device.h"
#include "compare.h"
#include "sms_phone.h"

#include <chat/sms/sms_store.h>

#include <device/control.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int chat_count = bench::sms_chat_count;
constexpr int messages_per_chat = bench::sms_messages_per_chat;

// The run's own phone with the SMS store (sms_phone.h), the statements of the polls and a
// connection of another program that writes to it.
class StoreFixture {
public:
    StoreFixture()
        : m_phone(bench::sms_messages)
    {
        open_reference();
    }
    ~StoreFixture()
    {
        for (auto* statement : { m_count, m_data_version })
            sqlite3_finalize(statement);
        sqlite3_finalize(m_touch);
        sqlite3_close(m_db);
        sqlite3_close(m_writer);
    }

    sqlite3_stmt* count() const { return m_count; }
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

    StoreFixture(StoreFixture const&) = delete;
    StoreFixture& operator=(StoreFixture const&) = delete;

private:
    void open_reference()
    {
        std::string path = m_phone.system_file("messages.db");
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

    bench::BenchPhone m_phone;
    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_count { nullptr };
    sqlite3_stmt* m_data_version { nullptr };
    sqlite3* m_writer { nullptr };
    sqlite3_stmt* m_touch { nullptr };
    std::vector<std::int64_t> m_folders;
};

std::int64_t count_rows(sqlite3_stmt* count, std::int64_t folder)
{
    sqlite3_bind_int64(count, 1, folder);
    sqlite3_step(count);
    std::int64_t rows = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    return rows;
}

void full_scan_ours(benchmark::State& state)
{
    StoreFixture const fixture;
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
    StoreFixture const fixture;
    bench::PlainMessages plain;
    std::int64_t read = 0;
    for (auto _ : state) {
        for (auto folder : plain.folders()) {
            benchmark::DoNotOptimize(plain.count_rows(folder));
            for (auto id : plain.ids(folder)) {
                SmsMessage message;
                plain.read(id, message);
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
    StoreFixture const fixture;
    SmsStore store;
    for (auto _ : state) {
        if (poll_store(store) != k_all_messages)
            state.SkipWithError("a wrong count");
    }
}

void poll_reference(benchmark::State& state)
{
    StoreFixture const fixture;
    PlainPoll plain(fixture);
    for (auto _ : state) {
        if (plain.poll() != k_all_messages)
            state.SkipWithError("a wrong count");
    }
}

// Between two polls another program writes to the store (one committed row change, untimed),
// so every poll counts anew on both sides.
void poll_changed_ours(benchmark::State& state)
{
    StoreFixture fixture;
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
    StoreFixture fixture;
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
