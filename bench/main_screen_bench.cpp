// Opening a chat from the main screen:
//   open_chat_read: FormMain::open_chat of a chat of 500 messages whose 50 newest incoming ones
//     are unread, in a store of 10,000, which marks every message of the chat read in the store,
//     writes `Unread` and saves the cache file, against plain SQLite marking the same 500
//     messages read with one statement and one transaction each (as the phone's store commits
//     every write, and as its store opens the database), writing the same `Unread` value and the
//     same cache file (a temporary file, flushed to the disk as FlushFileBuffers does, moved over
//     the old one). The unread marks come back between runs, untimed.
#include "bench_device.h"
#include "compare.h"
#include "sms_phone.h"

#include <chat/chats/chat_cache.h>
#include <chat/chats/chat_store.h>
#include <chat/contacts/contact_phone.h>
#include <chat/contacts/phone_number.h>
#include <chat/screens/form_chat.h>
#include <chat/screens/form_main.h>

#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/properties.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/com.h>
#include <device/control.h>

#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The phone with the store, the program's folder and the default skin, COM for the store.
struct OpenChatPhone {
    OpenChatPhone()
        : phone(bench::sms_long_chat)
    {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            throw std::runtime_error("no COM");
        std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%/skins/bin")));
        std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/skins/bin/default.skin",
            device::host_path(expand_path(u"%app_path%/skins/bin/default.skin")));
    }
    ~OpenChatPhone() { CoUninitialize(); }
    OpenChatPhone(OpenChatPhone const&) = delete;
    OpenChatPhone& operator=(OpenChatPhone const&) = delete;

    bench::BenchPhone phone;
};

constexpr int unread_messages = 50;

// The chat of the phone's first number, its newest incoming messages marked unread again.
void make_unread(ChatStore& store, Chat& chat)
{
    int32_t unread = 0;
    for (auto message = chat.messages.rbegin(); message != chat.messages.rend() && unread < unread_messages; ++message) {
        if (message->folder != folder_inbox)
            continue;
        store.sms_store().set_sms_read(message->entry_id, false);
        message->edit_contents().flags &= ~message_flag_read;
        ++unread;
    }
    chat.unread = unread;
}

void open_chat_ours(benchmark::State& state)
{
    OpenChatPhone const phone;
    std::optional<Application> app;
    app.emplace(u"Bench");
    {
        PropertiesImpl properties;
        if (!Properties::load_skin(properties, u"%app_path%/skins/bin/default.skin", get_screen_metrics()))
            throw std::runtime_error("no skin");
        ChatStore store;
        store.update_chats(false, false);
        auto found = store.find_chat_by_key(number_key(bench::sms_chat_number(0), u""));
        if (found == store.chats().end())
            throw std::runtime_error("no chat");
        Chat& chat = **found;
        for (ChatMessage& message : chat.messages)
            store.ensure_loaded(message);
        FormMain main(properties);
        app->show_screen(main, false, false);
        ContactPhone const entry(chat);
        for (auto _ : state) {
            state.PauseTiming();
            app->close_screen(*main.chat_screen(), false);
            make_unread(store, chat);
            state.ResumeTiming();
            main.open_chat(entry);
        }
        app->close_screen(*main.chat_screen(), false);
        app->close_screen(main, false);
    }
    app.reset();
}

void check(int result, sqlite3* db)
{
    if (result != SQLITE_OK && result != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

void open_chat_reference(benchmark::State& state)
{
    OpenChatPhone const phone;
    // The cache file as the program writes it after opening the chat.
    std::string cache_bytes;
    {
        ChatStore store;
        store.update_chats(false, false);
        store.save_cache();
        std::ifstream in(device::host_path(expand_path(cache_file_path)), std::ios::binary);
        cache_bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string const cache_path = device::host_path(expand_path(cache_file_path));
    std::string const temporary = cache_path + ".new";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(phone.phone.system_file("messages.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("no messages.db");
    sqlite3_busy_timeout(db, 5000);
    // As the phone's store opens it.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
    // The first chat's messages are the first 500 of the store, filled in order: three incoming
    // of every five, the newest 50 of them the unread ones.
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> unread_ids;
    {
        sqlite3_stmt* rows = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT id FROM messages ORDER BY id LIMIT ?1", -1, &rows, nullptr), db);
        sqlite3_bind_int(rows, 1, bench::long_chat_messages);
        std::vector<std::int64_t> incoming;
        for (int i = 0; sqlite3_step(rows) == SQLITE_ROW; ++i) {
            ids.push_back(sqlite3_column_int64(rows, 0));
            if (i % 5 < 3)
                incoming.push_back(ids.back());
        }
        sqlite3_finalize(rows);
        unread_ids.assign(incoming.end() - unread_messages, incoming.end());
    }
    sqlite3_stmt* flags = nullptr;
    sqlite3_stmt* unread = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE props SET value = (value & ~1) | ?2 WHERE message = ?1 AND tag = 235339779", -1,
              &flags, nullptr), db);
    check(sqlite3_prepare_v2(db, "UPDATE messages SET unread = ?2 WHERE id = ?1", -1, &unread, nullptr), db);
    check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db);
    check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db);
    auto mark = [&](std::int64_t id, bool read) {
        sqlite3_reset(begin);
        check(sqlite3_step(begin), db);
        sqlite3_reset(flags);
        sqlite3_bind_int64(flags, 1, id);
        sqlite3_bind_int(flags, 2, read ? 1 : 0);
        check(sqlite3_step(flags), db);
        sqlite3_reset(unread);
        sqlite3_bind_int64(unread, 1, id);
        sqlite3_bind_int(unread, 2, read ? 0 : 1);
        check(sqlite3_step(unread), db);
        sqlite3_reset(commit);
        check(sqlite3_step(commit), db);
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t id : unread_ids)
            mark(id, false);
        state.ResumeTiming();
        for (std::int64_t id : ids)
            mark(id, true);
        reg_set_dword(chat_store_settings_key, u"Unread", 0);
        if (std::FILE* file = std::fopen(temporary.c_str(), "wb")) {
            std::fwrite(cache_bytes.data(), 1, cache_bytes.size(), file);
            // Flushed as the phone flushes a file (FlushFileBuffers), down to the disk.
            std::fflush(file);
            fsync(fileno(file));
            std::fclose(file);
            std::rename(temporary.c_str(), cache_path.c_str());
        }
    }
    for (sqlite3_stmt* statement : { flags, unread, begin, commit })
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

bench::Comparison open_chat_read("open_chat_read", open_chat_ours, open_chat_reference);

} // namespace
