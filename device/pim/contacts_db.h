// system/contacts.db: the contacts with their properties by id, and the windows that asked for
// change notices, shared by every process of the device. All SQL of the contacts is here.
#pragma once

#include "../core/sql.h"

#include <device/pim.h>
#include <device/pim_control.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace device::pim {

using sql::Connection;
using sql::Query;
using sql::Transaction;

// A stored value as read back: a string, an integer, or something of neither kind (a REAL, a
// NULL, a blob that is no UTF-16), which no request type accepts.
struct StoredValue {
    enum class Kind { text, integer, other };
    CEPROPID id { 0 };
    Kind kind { Kind::other };
    std::u16string text;
    std::int64_t number { 0 };
};

// A logged-on window whose folder asked for notices.
struct NoticeWindow {
    std::int64_t pid { 0 };
    std::int64_t app { 0 };
    std::uint64_t window { 0 };
    ULONG flags { 0 };
};

enum class Change { created, changed, deleted };

// Every contact with its values, as the database stood at one moment.
struct ContactsSnapshot {
    std::vector<CEOID> oids;                      // creation order
    std::vector<std::vector<StoredValue>> values; // for each oid, in id order

    // A contact's values, or null for an oid that is not there.
    std::vector<StoredValue> const* find(CEOID oid) const;
};

class ContactsDb {
public:
    // The database of the current device root, opened and laid out on first use; none without a
    // root or when it cannot be opened. Kept until the root changes.
    static std::shared_ptr<ContactsDb> current();

    explicit ContactsDb(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) { }

    Connection& connection() { return *m_connection; }

    // Every contact, read in one pass and kept until the database changes, so that a collection
    // read item by item costs one read; null when the database cannot be read. Asking whether
    // another process changed the database costs file locks, so `recent` takes a snapshot that was
    // found current less than a millisecond ago (this connection's own writes always count).
    std::shared_ptr<ContactsSnapshot const> snapshot(bool recent = false);
    bool exists(CEOID oid);

    std::optional<CEOID> add(std::vector<ContactValue> const& values);
    bool change(CEOID oid, std::vector<ContactValue> const& values);
    bool remove(CEOID oid);

    // The first contact in oid order with a value among `ids` that `matches` accepts, and that id.
    // Ids earlier in `ids` win within one contact.
    std::optional<std::pair<CEOID, CEPROPID>> find_first(std::vector<CEPROPID> const& ids,
        std::function<bool(std::u16string const&)> const& matches);

    // The notice windows of every process; rows of processes that have ended are dropped.
    std::vector<NoticeWindow> notice_windows();
    bool set_notice_window(NoticeWindow const& window);
    bool drop_notice_window(std::int64_t pid, std::int64_t app);

private:
    bool layout();
    bool write_values(CEOID oid, std::vector<ContactValue> const& values);
    std::optional<std::pair<std::int64_t, std::int64_t>> version();

    std::unique_ptr<Connection> m_connection;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_snapshot_version;
    std::chrono::steady_clock::time_point m_snapshot_checked;
    std::shared_ptr<ContactsSnapshot const> m_snapshot;
};

// A value of a row read as a StoredValue (columns: prop id, value).
StoredValue read_stored_value(Query const& query, int id_column, int value_column);

} // namespace device::pim
