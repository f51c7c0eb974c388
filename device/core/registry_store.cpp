#include "registry_store.h"

#include "sql.h"
#include "letter_case.h"
#include "notifications.h"
#include "registry_cache.h"
#include "state.h"

#include <mutex>

namespace device::detail {
namespace {

using device::sql::Connection;
using device::sql::Query;
using device::sql::Transaction;

constexpr LONG ERROR_REGISTRY_DATABASE = 1009; // ERROR_BADDB
constexpr LONG ERROR_KEY_GONE = 1018;          // ERROR_KEY_DELETED

const char* const k_schema = "CREATE TABLE IF NOT EXISTS reg_keys ("
                             " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL,"
                             " folded BLOB NOT NULL, UNIQUE (parent, folded));"
                             "CREATE TABLE IF NOT EXISTS reg_values ("
                             " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
                             " folded BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                             " UNIQUE (key, folded));"
                             // Persistent notifications: the watched value by its root, folded key
                             // path and folded name; the condition; the command line to start.
                             "CREATE TABLE IF NOT EXISTS reg_notifications ("
                             " id INTEGER PRIMARY KEY, name BLOB NOT NULL, folded BLOB NOT NULL UNIQUE,"
                             " root INTEGER NOT NULL, key_path BLOB NOT NULL, value BLOB NOT NULL,"
                             " command BLOB NOT NULL, flags INTEGER NOT NULL, has_condition INTEGER NOT NULL,"
                             " comparison INTEGER NOT NULL, mask INTEGER NOT NULL, target_dword INTEGER NOT NULL,"
                             " target_text BLOB NOT NULL);"
                             "CREATE INDEX IF NOT EXISTS reg_notifications_value ON reg_notifications (value);";

const char16_t* const k_root_names[] = { u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE", u"HKEY_USERS" };

bool prepare_schema(Connection& db)
{
    // A read-only phone has what its registry was made with; there is nothing to add.
    if (db.read_only())
        return true;
    if (!db.execute(k_schema))
        return false;
    for (KeyId id = 1; id <= k_root_key_ids; ++id) {
        std::u16string name = k_root_names[id - 1];
        if (!Query(db, "INSERT OR IGNORE INTO reg_keys (id, parent, name, folded) VALUES (?, 0, ?, ?)")
                 .bind(1, id)
                 .bind(2, name)
                 .bind(3, fold(name))
                 .run())
            return false;
    }
    return true;
}

struct Database {
    std::mutex lock;
    std::shared_ptr<Connection> connection;
    std::string path;
};

Database& database()
{
    static Database instance;
    return instance;
}

// What opening a sub key (never creating) found, by the key it starts from and the folded sub key.
struct OpenedKey {
    RegResult result;
    KeyId id;
};
using OpenCache = RegistryReadCache<std::pair<KeyId, std::u16string>, OpenedKey>;
// What a value read found, by its key and folded name.
struct ReadValue {
    RegResult result;
    RegistryValue value;
};
using ValueCache = RegistryReadCache<std::pair<KeyId, std::u16string>, ReadValue>;
using PathCache = RegistryReadCache<KeyId, std::u16string>;

OpenCache& open_cache()
{
    static OpenCache instance;
    return instance;
}
ValueCache& value_cache()
{
    static ValueCache instance;
    return instance;
}
PathCache& path_cache()
{
    static PathCache instance;
    return instance;
}

// Only what the registry holds is remembered; a database error is tried again next time.
bool worth_keeping(RegResult result)
{
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_KEY_GONE;
}

struct RootHook {
    RootHook()
    {
        on_root_change([] {
            auto& d = database();
            std::lock_guard guard(d.lock);
            d.connection.reset();
            d.path.clear();
            open_cache().clear();
            value_cache().clear();
            path_cache().clear();
        });
    }
} const g_root_hook;

} // namespace

// The connection of the current root, opened on first use; shared so that a change of root
// never closes it under a running call.
std::shared_ptr<Connection> registry_connection()
{
    auto& d = database();
    std::lock_guard guard(d.lock);
    auto dir = system_dir();
    if (dir.empty())
        return nullptr;
    auto path = dir + "/registry.db";
    if (!d.connection || d.path != path || d.connection->stand_in()) {
        d.connection = Connection::open(path);
        d.path = path;
        if (d.connection && !prepare_schema(*d.connection))
            d.connection.reset();
    }
    return d.connection;
}

namespace {

std::shared_ptr<Connection> db() { return registry_connection(); }

std::vector<std::u16string_view> split_key(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    if (path.empty())
        return parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Several reads as one snapshot: SQLite takes and drops its shared locks once for all of them
// instead of once per statement. Inside another transaction the reads simply join it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& c)
        : m_connection(c)
        , m_guard(c.lock())
        , m_active(Query(c, "BEGIN").run())
    {
    }
    ~ReadSnapshot()
    {
        if (m_active && !Query(m_connection, "COMMIT").run())
            Query(m_connection, "ROLLBACK").run();
    }
    ReadSnapshot(ReadSnapshot const&) = delete;
    ReadSnapshot& operator=(ReadSnapshot const&) = delete;

private:
    Connection& m_connection;
    std::lock_guard<std::recursive_mutex> m_guard;
    bool m_active;
};

bool exists_in(Connection& c, KeyId key)
{
    Query q(c, "SELECT 1 FROM reg_keys WHERE id = ?");
    q.bind(1, key);
    return q.step();
}

// The value of a query's (name, type, data) row; `none` when there is no row in an existing key.
RegResult read_value_row(Connection& c, Query& q, KeyId key, RegResult none, RegistryValue& out)
{
    if (!q.step())
        return q.failed() ? ERROR_REGISTRY_DATABASE : exists_in(c, key) ? none : ERROR_KEY_GONE;
    out.name = q.utf16(0);
    out.type = static_cast<DWORD>(q.integer(1));
    out.data = q.bytes(2);
    return ERROR_SUCCESS;
}

// The value as it is now, or none.
std::optional<RegistryValue> current_value(Connection& c, KeyId key, std::u16string_view name)
{
    Query q(c, "SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
    q.bind(1, key).bind(2, fold(name));
    RegistryValue value;
    if (read_value_row(c, q, key, ERROR_FILE_NOT_FOUND, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

bool folded_key_location(Connection& c, KeyId key, KeyId& root, std::u16string& path)
{
    path.clear();
    while (key > k_root_key_ids) {
        Query q(c, "SELECT parent, folded FROM reg_keys WHERE id = ?");
        q.bind(1, key);
        if (!q.step())
            return false;
        auto name = q.utf16(1);
        path = path.empty() ? name : name + u"\\" + path;
        key = q.integer(0);
    }
    root = key;
    return key >= 1;
}

namespace {

// The key below `from` by the names of `parts`, made where missing when `create` is set.
RegResult find_or_make_key(Connection& c, KeyId from, std::vector<std::u16string_view> const& parts,
    bool create, KeyId& out, bool& created)
{
    // Only a create writes: a plain open takes no write lock.
    std::optional<Transaction> transaction;
    std::optional<ReadSnapshot> snapshot;
    if (create) {
        transaction.emplace(c);
        if (!transaction->active())
            return ERROR_REGISTRY_DATABASE;
    } else {
        snapshot.emplace(c);
    }
    if (!exists_in(c, from))
        return ERROR_KEY_GONE;
    KeyId current = from;
    bool made = false;
    for (auto part : parts) {
        std::u16string name(part);
        Query find(c, "SELECT id FROM reg_keys WHERE parent = ? AND folded = ?");
        find.bind(1, current).bind(2, fold(name));
        if (find.step()) {
            current = find.integer(0);
            continue;
        }
        if (find.failed())
            return ERROR_REGISTRY_DATABASE;
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        if (!Query(c, "INSERT INTO reg_keys (parent, name, folded) VALUES (?, ?, ?)")
                 .bind(1, current)
                 .bind(2, name)
                 .bind(3, fold(name))
                 .run())
            return ERROR_REGISTRY_DATABASE;
        current = c.last_insert_id();
        made = true;
    }
    if (create && !transaction->commit())
        return ERROR_REGISTRY_DATABASE;
    created = made;
    out = current;
    return ERROR_SUCCESS;
}

} // namespace

RegResult open_key_path(KeyId from, std::size_t from_depth, std::u16string_view sub_key, bool create, KeyId& out,
    bool* created)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    if (created)
        *created = false;
    // As on the phone: no leading backslash, no empty name, names of at most 255 characters,
    // and no key nested deeper than 16 levels below its root. Nothing is mended.
    auto parts = split_key(sub_key);
    for (auto part : parts) {
        if (part.empty() || part.size() > 255)
            return ERROR_INVALID_PARAMETER;
    }
    if (from_depth + parts.size() > k_deepest_key)
        return ERROR_INVALID_PARAMETER;
    if (create) {
        bool made = false;
        auto result = find_or_make_key(*c, from, parts, true, out, made);
        if (made)
            count_registry_change();
        if (created)
            *created = made;
        return result;
    }
    auto opened = open_cache().read_through(
        { from, fold(sub_key) },
        [&] {
            OpenedKey read { ERROR_SUCCESS, 0 };
            bool made = false;
            read.result = find_or_make_key(*c, from, parts, false, read.id, made);
            return read;
        },
        [](OpenedKey const& read) { return worth_keeping(read.result); });
    if (opened.result == ERROR_SUCCESS)
        out = opened.id;
    return opened.result;
}

bool key_exists(KeyId key)
{
    auto c = db();
    return c && exists_in(*c, key);
}

namespace {

// The path of a key below its root, with the names as stored.
std::u16string stored_key_path(Connection& c, KeyId key)
{
    std::u16string path;
    while (key > k_root_key_ids) {
        Query q(c, "SELECT parent, name FROM reg_keys WHERE id = ?");
        q.bind(1, key);
        if (!q.step())
            break;
        path = path.empty() ? q.utf16(1) : q.utf16(1) + u"\\" + path;
        key = q.integer(0);
    }
    return path;
}

} // namespace

std::u16string key_path(KeyId key)
{
    auto c = db();
    if (!c)
        return {};
    return path_cache().read_through(
        key, [&] { return stored_key_path(*c, key); }, [](std::u16string const&) { return true; });
}

RegResult query_value(KeyId key, std::u16string_view name, RegistryValue& out)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    auto folded = fold(name);
    auto read = value_cache().read_through(
        { key, folded },
        [&] {
            ReadValue row { ERROR_SUCCESS, {} };
            ReadSnapshot snapshot(*c);
            Query q(*c, "SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
            q.bind(1, key).bind(2, folded);
            row.result = read_value_row(*c, q, key, ERROR_FILE_NOT_FOUND, row.value);
            return row;
        },
        [](ReadValue const& row) { return worth_keeping(row.result); });
    if (read.result == ERROR_SUCCESS)
        out = std::move(read.value);
    return read.result;
}

RegResult set_value(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    Transaction transaction(*c);
    if (!transaction.active())
        return ERROR_REGISTRY_DATABASE;
    if (!exists_in(*c, key))
        return ERROR_KEY_GONE;
    std::u16string given(name);
    // The notifications are judged inside the write's transaction, so the value before and after
    // are what this write changed, whichever process writes at the same time.
    ValueWatch watch(*c, key, name);
    if (watch.watched())
        watch.before(current_value(*c, key, name));
    // An existing value keeps the spelling of its name.
    if (!Query(*c, "INSERT INTO reg_values (key, name, folded, type, data) VALUES (?, ?, ?, ?, ?)"
                   " ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
             .bind(1, key)
             .bind(2, given)
             .bind(3, fold(given))
             .bind(4, static_cast<std::int64_t>(type))
             .bind(5, data, size)
             .run())
        return ERROR_REGISTRY_DATABASE;
    if (watch.watched())
        watch.after(RegistryValue { given, type, std::vector<BYTE>(data, data + size) });
    if (!transaction.commit())
        return ERROR_REGISTRY_DATABASE;
    count_registry_change();
    watch.start_due();
    return ERROR_SUCCESS;
}

RegResult delete_value(KeyId key, std::u16string_view name)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    Transaction transaction(*c);
    if (!transaction.active())
        return ERROR_REGISTRY_DATABASE;
    ValueWatch watch(*c, key, name);
    if (watch.watched())
        watch.before(current_value(*c, key, name));
    if (!Query(*c, "DELETE FROM reg_values WHERE key = ? AND folded = ?").bind(1, key).bind(2, fold(name)).run())
        return ERROR_REGISTRY_DATABASE;
    if (c->changes() == 0)
        return exists_in(*c, key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_GONE;
    if (watch.watched())
        watch.after(std::nullopt);
    if (!transaction.commit())
        return ERROR_REGISTRY_DATABASE;
    count_registry_change();
    watch.start_due();
    return ERROR_SUCCESS;
}

RegResult delete_key_tree(KeyId key)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    Transaction transaction(*c);
    if (!transaction.active())
        return ERROR_REGISTRY_DATABASE;
    bool ok = Query(*c, "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id)"
                        " DELETE FROM reg_values WHERE key IN tree")
                  .bind(1, key)
                  .run()
        && Query(*c, "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL SELECT k.id FROM reg_keys k JOIN tree t ON k.parent = t.id)"
                     " DELETE FROM reg_keys WHERE id IN tree")
               .bind(1, key)
               .run();
    if (!ok || !transaction.commit())
        return ERROR_REGISTRY_DATABASE;
    count_registry_change();
    return ERROR_SUCCESS;
}

RegResult enum_value(KeyId key, DWORD index, RegistryValue& out)
{
    auto c = db();
    if (!c)
        return ERROR_REGISTRY_DATABASE;
    Query q(*c, "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
    q.bind(1, key).bind(2, static_cast<std::int64_t>(index));
    return read_value_row(*c, q, key, ERROR_NO_MORE_ITEMS, out);
}

bool create_registry(const std::string& path)
{
    auto connection = Connection::open(path);
    return connection && prepare_schema(*connection);
}

} // namespace device::detail
