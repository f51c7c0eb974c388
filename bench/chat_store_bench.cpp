// The chat store's synchronisation with the SMS store, against plain SQLite reads of the same
// rows that do the same work.
#include "bench_device.h"
#include "compare.h"
#include "sms_phone.h"

#include <chat/store/chat_cache.h>
#include <chat/store/chat_store.h>

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

void remove_cache()
{
    std::error_code ignored;
    std::filesystem::remove(device::host_path(expand_path(cache_file_path)), ignored);
}

// The cache of a first synchronisation, and the ids it holds per folder as a plain program would
// keep them (its own message ids).
struct WarmState {
    WarmState()
    {
        bench::fill_sms_store();
        std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
        remove_cache();
        {
            ChatStore store;
            if (!store.update_chats(false, false))
                throw std::runtime_error("the first update found nothing");
        }
        bench::PlainMessages plain;
        for (auto folder : plain.folders())
            cached_ids.push_back(plain.ids(folder));
    }

    std::vector<std::vector<std::int64_t>> cached_ids;
};

WarmState& warm_state()
{
    static WarmState state;
    return state;
}

void update_warm_ours(benchmark::State& state)
{
    warm_state();
    // The cache of the first run, written again: another benchmark may have replaced the file.
    {
        remove_cache();
        ChatStore store;
        store.update_chats(false, false);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ChatStore>();
        state.ResumeTiming();
        if (store->update_chats(true, false))
            state.SkipWithError("a warm update found something new");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void update_warm_reference(benchmark::State& state)
{
    auto const& cached = warm_state().cached_ids;
    std::string const path = bench::device_root() + "/system/messages.db";
    bench::PlainMessages folders_of;
    std::vector<std::int64_t> const folders = folders_of.folders();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open messages.db");
        sqlite3_stmt* count = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM messages WHERE folder = ?1", -1, &count, nullptr);
        sqlite3_prepare_v2(db, "SELECT id FROM messages WHERE folder = ?1", -1, &select, nullptr);
        std::size_t differences = 0;
        for (std::size_t f = 0; f < folders.size(); ++f) {
            sqlite3_bind_int64(count, 1, folders[f]);
            sqlite3_step(count);
            benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
            sqlite3_reset(count);
            std::vector<std::int64_t> ids;
            sqlite3_bind_int64(select, 1, folders[f]);
            while (sqlite3_step(select) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(select, 0));
            sqlite3_reset(select);
            std::sort(ids.begin(), ids.end());
            for (auto id : cached[f])
                differences += std::binary_search(ids.begin(), ids.end(), id) ? 0 : 1;
            for (auto id : ids)
                differences += std::binary_search(cached[f].begin(), cached[f].end(), id) ? 0 : 1;
        }
        sqlite3_finalize(count);
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (differences != 0)
            state.SkipWithError("the store changed");
    }
}

bench::Comparison update_warm("update_warm", update_warm_ours, update_warm_reference);

} // namespace
