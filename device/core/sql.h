// A small RAII layer over one SQLite connection: cached prepared statements with bound
// parameters only, and transactions that roll back unless committed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace device::sql {

class Connection;

// Whether the database at the host path has no -wal file with content beside it: then the file
// alone holds all of it and may be opened with "immutable=1".
bool wal_is_empty(std::string const& path);

// A "file:" URI of a host path for SQLITE_OPEN_URI, with '%', '?' and '#' escaped, then
// "?" + parameters ("mode=ro", "immutable=1").
std::string file_uri(std::string const& path, const char* parameters);

// One use of a cached statement: bind, step, read columns; reset (and unbound) when it ends.
class Query {
public:
    Query(Connection& connection, const char* sql);
    ~Query();
    Query(Query const&) = delete;
    Query& operator=(Query const&) = delete;

    bool valid() const { return m_statement != nullptr; }

    // Parameters count from 1.
    Query& bind(int index, std::int64_t value);
    Query& bind(int index, const void* bytes, std::size_t size);
    Query& bind(int index, std::u16string const& text);
    Query& bind(int index, std::string const& text);

    // True while a row is there; false at the end and on an error (see failed()).
    bool step();
    // Runs a statement that returns no rows; true when it succeeded.
    bool run();
    bool failed() const { return m_failed; }

    std::int64_t integer(int column) const;
    bool is_null(int column) const;
    bool is_integer(int column) const;
    bool is_text(int column) const;
    bool is_blob(int column) const;
    // A BLOB or TEXT column's bytes.
    std::vector<std::uint8_t> bytes(int column) const;
    std::u16string utf16(int column) const;
    std::string text(int column) const;

private:
    std::lock_guard<std::recursive_mutex> m_guard;
    sqlite3_stmt* m_statement { nullptr };
    bool m_failed { false };
};

class Connection {
public:
    // Opens (creating it when missing) the database file in WAL mode with a busy timeout. Where
    // the file or its folder cannot be written (a read-only or full file system), an existing
    // file is opened read-only instead.
    static std::unique_ptr<Connection> open(std::string const& path);
    ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    bool execute(const char* sql);
    // Opened read-only, because the phone's files could not be written.
    bool read_only() const { return m_read_only; }
    // Read-only only because the file system was full when it opened: worth opening again later.
    bool stand_in() const { return m_stand_in; }
    std::int64_t last_insert_id() const;
    int changes() const;
    // Rows this connection has inserted, changed or deleted since it opened.
    std::int64_t total_changes() const;

    // Held by every user of the connection for the length of its statements or transaction.
    std::recursive_mutex& lock() { return m_lock; }

private:
    friend class Query;
    friend class Transaction;
    Connection(sqlite3* db, bool read_only) : m_db(db), m_read_only(read_only) { }
    sqlite3_stmt* statement(const char* sql);

    sqlite3* m_db { nullptr };
    bool m_read_only { false };
    bool m_stand_in { false };
    std::recursive_mutex m_lock;
    // Transactions open on this connection; an inner one is a savepoint of the outer.
    int m_transactions { 0 };
    // Keyed by the address of the statement's text, which is always a literal.
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// BEGIN IMMEDIATE (the write lock, waited for with the busy timeout) ... COMMIT. Inside another
// transaction of the connection it is a savepoint: its commit keeps its changes for the outer
// one, which alone makes them durable; a rollback undoes only its own.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(Transaction const&) = delete;
    Transaction& operator=(Transaction const&) = delete;

    bool active() const { return m_active; }
    bool commit();

private:
    Connection& m_connection;
    std::lock_guard<std::recursive_mutex> m_guard;
    bool m_nested { false };
    bool m_active { false };
};

} // namespace device::sql
