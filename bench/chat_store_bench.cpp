// The chat store's synchronisation with the SMS store, against plain SQLite reads of the same
// rows that do the same work.
#include "bench_device.h"
#include "compare.h"
#include "contacts_phone.h"
#include "sms_phone.h"

#include <chat/chats/chat_cache.h>
#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/com.h>
#include <device/control.h>
#include <device/pim.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// COM for the store's contacts, for one run.
class ComScope {
public:
    // CoInitializeEx also succeeds with S_FALSE when the thread already has COM in this mode, and
    // that call has to be balanced too, so SUCCEEDED decides and not a comparison with S_OK.
    ComScope()
        : m_started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
    {
    }
    ~ComScope()
    {
        // A failed CoInitializeEx, such as RPC_E_CHANGED_MODE, must not be balanced: the extra
        // CoUninitialize would end an initialisation that this object did not make.
        if (m_started)
            CoUninitialize();
    }
    // A copy would call CoUninitialize twice for one CoInitializeEx.
    ComScope(ComScope const&) = delete;
    ComScope& operator=(ComScope const&) = delete;

private:
    bool m_started;
};

void remove_cache()
{
    // With an error_code, remove does not throw, and a cache that is not there is no error to it,
    // so this can run before a first synchronisation. Other failures are dropped as well.
    std::error_code ignored;
    std::filesystem::remove(device::host_path(expand_path(cache_file_path)), ignored);
}

// The run's own phone with the SMS store (and the contacts where asked), the cache of a first
// synchronisation, and the ids it holds per folder as a plain program would keep them (its own
// message ids).
struct WarmState {
    explicit WarmState(unsigned contents = bench::sms_messages)
        : phone(contents)
    {
        std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
        {
            // The store has a block of its own, so it is destroyed before the plain reads below
            // begin.
            ChatStore store;
            if (!store.update_chats(false, false))
                throw std::runtime_error("the first update found nothing");
        }
        bench::PlainMessages plain;
        // One vector per folder, in the order of folders(); update_warm_reference relies on it
        // when it uses one index for both.
        for (auto folder : plain.folders())
            cached_ids.push_back(plain.ids(folder));
    }

    // The member order matters: the phone is made before COM starts and, as members are destroyed
    // in reverse, COM ends while the phone still exists.
    bench::BenchPhone phone;
    ComScope com;
    std::vector<std::vector<std::int64_t>> cached_ids;
};

// Times update_chats on a fresh ChatStore over a phone that does not change; making and destroying
// the store stay off the clock. The call has to return false, since a true would mean that the run
// measured more than the check for changes.
void update_warm_ours(benchmark::State& state)
{
    WarmState const warm;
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

// Opens the database anew in each iteration, then counts and reads the ids of each folder and
// compares them in both directions with those kept in WarmState. The folder list is read before
// the loop and is not timed.
void update_warm_reference(benchmark::State& state)
{
    WarmState const warm;
    auto const& cached = warm.cached_ids;
    std::string const path = warm.phone.system_file("messages.db");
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
            // The count takes no part in the comparison; DoNotOptimize keeps its read in the timed
            // work.
            benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
            // A stepped statement has to be reset before the next bind; otherwise the bind fails
            // with SQLITE_MISUSE and the next folder's id is not set.
            sqlite3_reset(count);
            std::vector<std::int64_t> ids;
            sqlite3_bind_int64(select, 1, folders[f]);
            while (sqlite3_step(select) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(select, 0));
            sqlite3_reset(select);
            // The SELECT has no ORDER BY, and binary_search needs ascending ids. The cached ids
            // are not sorted here, so they must already be ascending.
            std::sort(ids.begin(), ids.end());
            // The first loop counts ids that are gone, the second those that are new. With 1, 2, 3
            // cached and 2, 3, 4 in the store, 1 and 4 are found missing, which makes 2
            // differences; comparing sizes alone would show none.
            for (auto id : cached[f])
                differences += std::binary_search(ids.begin(), ids.end(), id) ? 0 : 1;
            for (auto id : ids)
                differences += std::binary_search(cached[f].begin(), cached[f].end(), id) ? 0 : 1;
        }
        // Both statements go before the connection, because sqlite3_close returns SQLITE_BUSY and
        // leaves it open while a statement remains.
        sqlite3_finalize(count);
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (differences != 0)
            state.SkipWithError("the store changed");
    }
}

bench::Comparison update_warm("update_warm", update_warm_ours, update_warm_reference);

// A plain program's chat: the party, its contact, and its messages' folders, ids and times.
struct PlainMessage {
    std::int32_t folder;
    std::int64_t id;
    FileTime time;
};

// The name starts as the party's own and gives way to the contact's once match_plain_chats finds
// one; until then contact stays -1 and label empty.
struct PlainChat {
    std::u16string name;
    std::u16string number;
    std::u16string key;
    std::u16string label;
    std::int64_t contact { -1 };
    std::int32_t unread { 0 };
    std::vector<PlainMessage> messages;
};

struct PlainPhone {
    std::u16string name;
    std::u16string label;
    std::int64_t contact;
};

// The last 7 digits of a key, which is what two numbers of one person share.
std::u16string last_digits(std::u16string const& key)
{
    // "+74951000005" has 12 units, so substr(5) gives "1000005". The size test keeps a shorter key
    // whole, where the unsigned subtraction would wrap.
    return key.size() > 7 ? key.substr(key.size() - 7) : key;
}

// The contacts' phones by their last 7 digits, read with one SELECT over contacts.db.
std::unordered_map<std::u16string, PlainPhone> read_plain_phones(sqlite3* db)
{
    struct Row {
        std::u16string first, last;
        std::vector<std::pair<std::u16string, std::u16string>> phones;
    };
    std::unordered_map<std::u16string, PlainPhone> phones;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT oid, prop, value FROM props ORDER BY oid", -1, &query, nullptr);
    std::int64_t oid = -1;
    Row row;
    // Files the phones collected for one contact and empties the row for the next. A contact
    // without a name is left out, and where two numbers share their last 7 digits the later one
    // replaces the earlier.
    auto flush = [&] {
        std::u16string const name = join_words(row.last, row.first);
        if (!name.empty()) {
            for (auto const& [number, label] : row.phones)
                phones[last_digits(number_key(normalize_number(number), name))] = PlainPhone { name, label, oid };
        }
        row = Row();
    };
    while (sqlite3_step(query) == SQLITE_ROW) {
        if (sqlite3_column_int64(query, 0) != oid) {
            // flush reads oid by reference, so it has to run before oid moves on to the new
            // contact. On the first row it finds no phones and stores nothing.
            flush();
            oid = sqlite3_column_int64(query, 0);
        }
        auto const prop = static_cast<CEPROPID>(sqlite3_column_int64(query, 1));
        // Skips properties that are not strings before their value is read as text.
        if (TypeFromPropID(prop) != CEVT_LPWSTR)
            continue;
        std::u16string text = bench::text_column(query, 2);
        if (prop == PIMPR_FIRST_NAME)
            row.first = std::move(text);
        else if (prop == PIMPR_LAST_NAME)
            row.last = std::move(text);
        else if (prop == PIMPR_MOBILE_TELEPHONE_NUMBER)
            row.phones.emplace_back(std::move(text), u"mobile");
        else if (prop == PIMPR_HOME_TELEPHONE_NUMBER)
            row.phones.emplace_back(std::move(text), u"home");
        else if (prop == PIMPR_BUSINESS_TELEPHONE_NUMBER)
            row.phones.emplace_back(std::move(text), u"business");
    }
    // No change of oid follows the last contact, so it has to be flushed here.
    flush();
    sqlite3_finalize(query);
    return phones;
}

// Needs chat.key to be set. A chat without a match keeps its fields, and a repeated call with the
// same phones writes the same values again.
void match_plain_chats(std::vector<PlainChat>& chats, std::unordered_map<std::u16string, PlainPhone> const& phones)
{
    for (PlainChat& chat : chats) {
        auto found = phones.find(last_digits(chat.key));
        if (found == phones.end())
            continue;
        chat.name = found->second.name;
        chat.label = found->second.label;
        chat.contact = found->second.contact;
    }
}

sqlite3* open_contacts_db()
{
    sqlite3* db = nullptr;
    std::string const path = device::root() + "/system/contacts.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open contacts.db");
    return db;
}

// Writes the low byte first: 0x1234 in 2 bytes becomes 34 12. With a 32-bit value, bytes may be 4
// at most.
void put_int(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
}

void put_text(std::string& out, std::u16string const& text)
{
    // The length takes one byte and counts UTF-16 units, so a text may have at most 255 of them.
    put_int(out, static_cast<std::uint32_t>(text.size()), 1);
    for (char16_t unit : text)
        put_int(out, unit, 2);
}

// The cache file's bytes (the ids as 13 bytes, the size of the phone's entry ids), in one write.
void write_plain_cache(std::vector<PlainChat> const& chats, std::string const& path)
{
    // After 4 leading bytes, a chat with a 5-unit name and a 12-unit number takes 11 + 25 + 4 + 4
    // = 44 bytes, and 17 more for each message.
    std::string image;
    put_int(image, 1, 4);
    for (PlainChat const& chat : chats) {
        put_text(image, chat.name);
        put_text(image, chat.number);
        put_int(image, static_cast<std::uint32_t>(chat.unread), 4);
        put_int(image, static_cast<std::uint32_t>(chat.messages.size()), 4);
        for (PlainMessage const& message : chat.messages) {
            put_int(image, static_cast<std::uint32_t>(message.folder), 2);
            put_int(image, 13, 2);
            // These 4 bytes, the single 1 and the 8 bytes of the id make up the 13 announced
            // above. Unlike put_int, the loop writes the id high byte first.
            put_int(image, 0, 4);
            image += static_cast<char>(1);
            for (int i = 7; i >= 0; --i)
                image += static_cast<char>(static_cast<std::uint64_t>(message.id) >> (8 * i));
        }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as a failure too.
    if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
        throw std::runtime_error("cannot write the plain cache");
    ::close(fd);
}

void update_cold_ours(benchmark::State& state)
{
    bench::BenchPhone const phone(bench::sms_messages | bench::phone_contacts);
    ComScope const com;
    std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, a cache left by the previous iteration could turn the next one into a warm
        // run.
        remove_cache();
        auto store = std::make_unique<ChatStore>();
        state.ResumeTiming();
        store->load_all();
        state.PauseTiming();
        if (store->chats().size() != static_cast<std::size_t>(bench::sms_chat_count)
            || store->chats().back()->name.empty())
            state.SkipWithError("the chats are not those of the store and the contacts");
        store.reset();
        state.ResumeTiming();
    }
}

void update_cold_reference(benchmark::State& state)
{
    bench::BenchPhone const phone(bench::sms_messages | bench::phone_contacts);
    std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
    bench::PlainMessages plain;
    // A name of its own keeps the plain file apart from the store's cache.
    std::string const cache = device::host_path(expand_path(cache_file_path)) + ".plain";
    for (auto _ : state) {
        std::vector<PlainChat> chats;
        std::unordered_map<std::u16string, std::size_t> by_key;
        for (std::size_t f = 0; f < plain.folders().size(); ++f) {
            benchmark::DoNotOptimize(plain.count_rows(plain.folders()[f]));
            for (auto id : plain.ids(plain.folders()[f])) {
                SmsMessage message;
                plain.read(id, message);
                MessageParty const peer = message_peer(message);
                std::u16string const number = normalize_number(peer.address);
                std::u16string const key = number_key(number, peer.name);
                // The map holds positions and not pointers, because chats moves its elements when
                // it grows. For a new key chats.size() is the position of the chat appended next;
                // for a known key, emplace leaves the old position.
                auto [at, added] = by_key.emplace(key, chats.size());
                if (added) {
                    chats.emplace_back();
                    chats.back().name = peer.name;
                    chats.back().number = number;
                    chats.back().key = key;
                }
                PlainChat& chat = chats[at->second];
                chat.messages.push_back(PlainMessage { static_cast<std::int32_t>(f), id, message.time });
                // Unread messages are counted in the first folder alone.
                if (f == 0 && is_unread(message))
                    ++chat.unread;
            }
        }
        std::int64_t unread = 0;
        for (PlainChat& chat : chats) {
            // Oldest first, so that back() is the newest message; the sort of the chats below
            // depends on it. A chat is created together with its first message, so back() exists.
            std::sort(chat.messages.begin(), chat.messages.end(), [](PlainMessage const& a, PlainMessage const& b) {
                return compare_filetime(a.time, b.time) < 0;
            });
            unread += chat.unread;
        }
        // Newest chat first: one with messages at 10 and 30 comes before one with a single message
        // at 20.
        std::sort(chats.begin(), chats.end(), [](PlainChat const& a, PlainChat const& b) {
            return compare_filetime(a.messages.back().time, b.messages.back().time) > 0;
        });
        sqlite3* contacts = open_contacts_db();
        // Matching comes before the write, so the file holds the contacts' names.
        match_plain_chats(chats, read_plain_phones(contacts));
        sqlite3_close(contacts);
        write_plain_cache(chats, cache);
        reg_set_dword(chat_store_settings_key, u"Unread", static_cast<DWORD>(unread));
        if (chats.size() != static_cast<std::size_t>(bench::sms_chat_count) || chats.back().name.empty())
            state.SkipWithError("the plain chats are wrong");
    }
}

void contacts_load_ours(benchmark::State& state)
{
    WarmState const warm(bench::sms_messages | bench::phone_contacts);
    // The cache made by WarmState goes, so this store builds its chats from the SMS store, off the
    // clock.
    remove_cache();
    ChatStore store;
    store.update_chats(false, false);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts from an empty index, and clearing it is not timed.
        store.phone_index().clear();
        state.ResumeTiming();
        store.load_contacts();
    }
    // Each contact brings 3 numbers, so 1,000 contacts have to give 3,000 entries.
    if (store.phone_index().entries().size() != 3 * static_cast<std::size_t>(bench::contact_count)
        || store.chats().front()->name.empty())
        state.SkipWithError("the index is not that of the contacts");
}

void contacts_load_reference(benchmark::State& state)
{
    bench::BenchPhone const phone(bench::sms_messages | bench::phone_contacts);
    std::vector<PlainChat> chats(static_cast<std::size_t>(bench::sms_chat_count));
    for (int i = 0; i < bench::sms_chat_count; ++i) {
        chats[static_cast<std::size_t>(i)].number = bench::sms_chat_number(i);
        // The chats are built from the numbers alone and without names, so the loop times just the
        // contacts' rows and the matching.
        chats[static_cast<std::size_t>(i)].key = number_key(chats[static_cast<std::size_t>(i)].number, {});
    }
    sqlite3* contacts = open_contacts_db();
    for (auto _ : state) {
        auto phones = read_plain_phones(contacts);
        match_plain_chats(chats, phones);
        // The map is keyed by 7 digits, so 3,000 entries also show that no two numbers ended
        // alike.
        if (phones.size() != 3 * static_cast<std::size_t>(bench::contact_count))
            state.SkipWithError("the plain index is wrong");
    }
    sqlite3_close(contacts);
}

bench::Comparison update_cold("update_cold", update_cold_ours, update_cold_reference);
bench::Comparison contacts_load("contacts_load", contacts_load_ours, contacts_load_reference);

} // namespace
