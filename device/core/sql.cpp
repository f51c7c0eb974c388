#include "sql.h"

#include <sqlite3.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace device::sql {

namespace {

// Whether SQLite can write here: the file (when it exists) and its folder, which holds the
// WAL's -wal and -shm files. access() also says EROFS for a read-only file system.
bool writable(std::string const& path)
{
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK) == 0 && (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0);
}

} // namespace

bool wal_is_empty(std::string const& path)
{
    struct stat info {};
    return ::stat((path + "-wal").c_str(), &info) != 0 || info.st_size == 0;
}

namespace {

sqlite3* open_readable(std::string const& uri)
{
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

// The page cache a connection keeps, in KiB: SQLite's default of 2 MB for each database would
// put more of the phone's stores into every process than a phone's own stores hold.
constexpr char const* cache_size = "PRAGMA cache_size=-256";

} // namespace

std::string file_uri(std::string const& path, const char* parameters)
{
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            uri += escape;
        } else {
            uri += c;
        }
    }
    return uri + "?" + parameters;
}

std::unique_ptr<Connection> Connection::open(std::string const& path)
{
    sqlite3* db = nullptr;
    if (writable(path)) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        std::unique_ptr<Connection> connection(new Connection(db, false));
        sqlite3_busy_timeout(db, 10000);
        connection->execute(cache_size);
        connection->execute("PRAGMA journal_mode=WAL");
        connection->execute("PRAGMA synchronous=NORMAL");
        // A full file system cannot take the WAL's -shm file, so nothing can be read this way
        // either; then the database is opened as on a phone that cannot be written.
        int probe = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (probe == SQLITE_OK || (probe & 0xFF) == SQLITE_BUSY || (probe & 0xFF) == SQLITE_CORRUPT
            || (probe & 0xFF) == SQLITE_NOTADB)
            return connection;
    }
    // A phone that can be read but not written: read-only, and where WAL cannot make its -shm
    // file beside the database, immutable (no locks). That ignores the -wal file, so it is done
    // only when there is none with content: else the database would read as it was before.
    if (::access(path.c_str(), R_OK) != 0)
        return nullptr;
    db = open_readable(file_uri(path, "mode=ro"));
    if (!db && wal_is_empty(path))
        db = open_readable(file_uri(path, "immutable=1"));
    if (!db)
        return nullptr;
    std::unique_ptr<Connection> connection(new Connection(db, true));
    connection->m_stand_in = writable(path);
    sqlite3_busy_timeout(db, 10000);
    connection->execute(cache_size);
    return connection;
}

Connection::~Connection()
{
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

bool Connection::execute(const char* sql)
{
    std::lock_guard guard(m_lock);
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t Connection::last_insert_id() const { return sqlite3_last_insert_rowid(m_db); }
int Connection::changes() const { return sqlite3_changes(m_db); }
std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(m_db); }

sqlite3_stmt* Connection::statement(const char* sql)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.emplace(sql, statement);
    return statement;
}

Query::Query(Connection& connection, const char* sql)
    : m_guard(connection.lock())
    , m_statement(connection.statement(sql))
{
    m_failed = m_statement == nullptr;
}

Query::~Query()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

Query& Query::bind(int index, std::int64_t value)
{
    if (m_statement && sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Query& Query::bind(int index, const void* bytes, std::size_t size)
{
    // A zero-length BLOB, not NULL, for an empty value.
    static const char empty = 0;
    if (m_statement
        && sqlite3_bind_blob64(m_statement, index, size ? bytes : &empty, size, SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Query& Query::bind(int index, std::u16string const& text)
{
    // Code units as little-endian bytes, so that every unit (lone surrogates too) comes back.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bind(index, bytes.data(), bytes.size());
}

Query& Query::bind(int index, std::string const& text)
{
    if (m_statement
        && sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        m_failed = true;
    return *this;
}

bool Query::step()
{
    if (m_failed)
        return false;
    int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        m_failed = true;
    return false;
}

bool Query::run()
{
    while (step()) { }
    return !m_failed;
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(m_statement, column); }
bool Query::is_null(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
bool Query::is_integer(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER; }
bool Query::is_text(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_TEXT; }
bool Query::is_blob(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_BLOB; }

std::vector<std::uint8_t> Query::bytes(int column) const
{
    auto const* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    if (!data)
        return {};
    return std::vector<std::uint8_t>(data, data + size);
}

std::u16string Query::utf16(int column) const
{
    auto const* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    std::u16string text;
    if (!data)
        return text;
    text.resize(size / 2);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return text;
}

std::string Query::text(int column) const
{
    auto const* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
    return data ? std::string(data, size) : std::string();
}

// Transactions use cached statements like every other query, so that none is parsed anew.
Transaction::Transaction(Connection& connection)
    : m_connection(connection)
    , m_guard(connection.lock())
    , m_nested(connection.m_transactions > 0)
{
    // A read-only connection has no write lock to take; its writes fail on their own.
    const char* begin = m_connection.read_only() ? "BEGIN" : "BEGIN IMMEDIATE";
    m_active = Query(m_connection, m_nested ? "SAVEPOINT nested" : begin).run();
    if (m_active)
        ++m_connection.m_transactions;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    if (m_nested) {
        Query(m_connection, "ROLLBACK TO nested").run();
        Query(m_connection, "RELEASE nested").run();
    } else {
        Query(m_connection, "ROLLBACK").run();
    }
    --m_connection.m_transactions;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    --m_connection.m_transactions;
    if (Query(m_connection, m_nested ? "RELEASE nested" : "COMMIT").run())
        return true;
    if (m_nested) {
        Query(m_connection, "ROLLBACK TO nested").run();
        Query(m_connection, "RELEASE nested").run();
    } else {
        Query(m_connection, "ROLLBACK").run();
    }
    return false;
}

} // namespace device::sql
