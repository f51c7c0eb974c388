// One run of the backup_restore benchmark on a phone of its own, made anew because the device
// keeps a row for every message deleted or moved: 10,000 messages in 200 chats, exported, then
// "ours" restores that file into the store holding the same messages, and "reference" parses and
// walks it with libxml2 and deletes and inserts the same rows with SQLite, one transaction each
// as the store commits. Prints the nanoseconds of the timed part.
#include <chat/chats/chat_store.h>

#include <foundation/path/path_macros.h>

#include <device/com.h>
#include <device/control.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures one side of the comparison per process. main makes a device root in a temporary folder,
// fill_store writes generated messages into it, and ChatStore exports the backup file that either
// side then reads. "ours" times restore_backup alone, while reference() times parsing the file and
// replacing the rows of a SQLite table it has filled itself. The root and COM must be set up
// before the first store is made. The time is printed only on the path that returns 0; failed
// checks leave with other codes.
constexpr int chat_count = 200;
constexpr int messages_per_chat = 50;

void fill_store()
{
    SmsStore store;
    std::int64_t ticks = 133000000000000000LL;
    for (int c = 0; c < chat_count; ++c) {
        // Three decimal digits of c follow the prefix, so chat 137 gets +7912137. The first digit
        // is c / 100, which limits this to 1,000 chats.
        std::u16string const number = u"+7912" + std::u16string(1, static_cast<char16_t>(u'0' + c / 100))
            + std::u16string(1, static_cast<char16_t>(u'0' + c / 10 % 10)) + std::u16string(1, static_cast<char16_t>(u'0' + c % 10));
        for (int m = 0; m < messages_per_chat; ++m) {
            SmsMessage message;
            message.body = u"See you at the station at half past six, the train is late again.";
            // The ticks run on across chats, so no two messages share a time and each chat is
            // newer than the one before it.
            message.time = FileTime::from_ticks(ticks += 600000000);
            // Of every five messages the first three are incoming: 30 incoming and 20 sent per
            // chat, 6,000 and 4,000 in all. The folder chosen below must follow the same flag.
            bool const incoming = m % 5 < 3;
            if (incoming) {
                // substr(5) drops "+7912", so the sender of chat 137 is named "Contact 137".
                message.sender = { u"Contact " + number.substr(5), number };
                message.flags = message_flag_read;
            } else {
                message.recipients = { { u"", number } };
                message.flags = message_flag_from_me | message_flag_read;
            }
            if (!store.folder(incoming ? folder_inbox : folder_sent).save_sms(message))
                std::exit(3);
        }
    }
}

// One message read from the backup; name and number come from its chat's header. The strings are
// copies because the XML document is freed before the rows are inserted.
struct Row {
    long folder;
    long long time;
    std::string body;
    long flag;
    std::string name;
    std::string number;
};

// xmlGetProp returns a string the caller must free, so the text is copied first. A missing
// attribute gives an empty string, which strtol and strtoll turn into 0.
std::string property(xmlNodePtr node, char const* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    std::string text = value ? reinterpret_cast<char*>(value) : "";
    xmlFree(value);
    return text;
}

void execute(sqlite3* db, char const* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::exit(4);
}

long long reference(std::string const& root, std::string const& file)
{
    std::string const path = root + "/plain.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(4);
    // These settings decide what each commit costs: in WAL mode with NORMAL a commit is appended
    // to the log without a disk sync of its own.
    execute(db, "PRAGMA journal_mode=WAL");
    execute(db, "PRAGMA synchronous=NORMAL");
    execute(db, "CREATE TABLE messages(id INTEGER PRIMARY KEY, folder INTEGER, flags INTEGER, time INTEGER, "
                "name TEXT, address TEXT, body TEXT)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO messages(folder, flags, time, name, address, body) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        -1, &insert, nullptr);
    // Untimed filling with the rows to be replaced. Only their number and ids matter later, as the
    // timed part just deletes them. With no BEGIN, each insert is a transaction of its own.
    for (int i = 0; i < chat_count * messages_per_chat; ++i) {
        sqlite3_bind_int(insert, 1, i % 2);
        sqlite3_bind_int(insert, 2, 1);
        sqlite3_bind_int64(insert, 3, 1700000000000LL + i);
        sqlite3_bind_text(insert, 4, "Contact", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "+7912000", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, "See you at the station at half past six, the train is late again.", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }

    auto const start = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    // The chats are the children of the root's last element. In each, the first child is the
    // header and its later siblings are the messages. A file that fails to parse gives a null
    // body, no rows, and exit code 5 below.
    xmlNodePtr body = doc ? xmlLastElementChild(xmlDocGetRootElement(doc)) : nullptr;
    std::vector<Row> rows;
    for (xmlNodePtr chat = body ? xmlFirstElementChild(body) : nullptr; chat; chat = xmlNextElementSibling(chat)) {
        xmlNodePtr header = xmlFirstElementChild(chat);
        std::string const name = header ? property(header, "title") : "";
        std::string const number = header ? property(header, "number") : "";
        for (xmlNodePtr p = header ? xmlNextElementSibling(header) : nullptr; p; p = xmlNextElementSibling(p)) {
            // Siblings without a folder attribute are not messages and are left out of the count
            // checked at the end.
            if (!xmlHasProp(p, reinterpret_cast<xmlChar const*>("folder")))
                continue;
            rows.push_back({ std::strtol(property(p, "folder").c_str(), nullptr, 10),
                std::strtoll(property(p, "time").c_str(), nullptr, 10), property(p, "body"),
                std::strtol(property(p, "flag").c_str(), nullptr, 10), name, number });
        }
    }
    xmlFreeDoc(doc);
    sqlite3_stmt* ids = nullptr;
    // The old ids must be collected before the inserts; read afterwards, they would include the
    // new rows and the deletes would empty the table.
    sqlite3_prepare_v2(db, "SELECT id FROM messages", -1, &ids, nullptr);
    std::vector<long long> old;
    while (sqlite3_step(ids) == SQLITE_ROW)
        old.push_back(sqlite3_column_int64(ids, 0));
    sqlite3_finalize(ids);
    for (Row const& row : rows) {
        sqlite3_bind_int(insert, 1, static_cast<int>(row.folder));
        // The mask keeps bits 0, 1, 3 and 5 of the flag, so 7 is stored as 3.
        sqlite3_bind_int(insert, 2, static_cast<int>(row.flag & 0x2B));
        sqlite3_bind_int64(insert, 3, row.time);
        // SQLITE_STATIC makes SQLite use the text in place, which holds because rows stays
        // unchanged until the inserts are done.
        sqlite3_bind_text(insert, 4, row.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, row.number.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, row.body.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::exit(4);
        sqlite3_reset(insert);
    }
    sqlite3_stmt* erase = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM messages WHERE id = ?1", -1, &erase, nullptr);
    for (long long id : old) {
        sqlite3_bind_int64(erase, 1, id);
        sqlite3_step(erase);
        sqlite3_reset(erase);
    }
    auto const end = std::chrono::steady_clock::now();
    sqlite3_finalize(erase);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    // Checked after the clock stops: a file parsed only in part would mean less work and a falsely
    // short time.
    if (rows.size() != static_cast<std::size_t>(chat_count * messages_per_chat))
        std::exit(5);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "reference") != 0))
        return 2;
    // mkdtemp overwrites the six X in place, so from then on this string is the path of the real
    // folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "parvela-bench-restore-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || !device::init_root(pattern))
        return 1;
    device::set_root(pattern);
    device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
    fill_store();
    long long elapsed = 0;
    {
        // The block destroys the store before CoUninitialize and before its folder is removed.
        ChatStore store;
        store.update_chats(false, false);
        std::u16string const file = store.export_backup();
        if (file.empty())
            return 6;
        if (std::strcmp(argv[1], "ours") == 0) {
            auto const start = std::chrono::steady_clock::now();
            bool const restored = store.restore_backup(file);
            auto const end = std::chrono::steady_clock::now();
            if (!restored)
                return 7;
            elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
        } else {
            // The reference keeps its database in the same root, so the clean-up below removes it
            // too.
            elapsed = reference(pattern, device::host_path(file));
        }
    }
    CoUninitialize();
    device::set_root({});
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // cost the measured time.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    std::printf("%lld\n", elapsed);
    return 0;
}
