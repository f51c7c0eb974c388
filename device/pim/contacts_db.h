// system/contacts.db: the contacts with their properties by id, and the windows that asked for
// change notices, shared by every process of the device. All SQL of the contacts is here.
#pragma once

#include "../core/sql.h"

#include <device/pim.h>
#include <device/pim_control.h>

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

class ContactsDb {
public:
    // The database of the current device root, opened and laid out on first use; none without a
    // root or when it cannot be opened. Kept until the root changes.
    static std::shared_ptr<ContactsDb> current();

    explicit ContactsDb(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) { }

    Connection& connection() { return *m_connection; }

    // Every contact's oid in creation order; kept until the database changes.
    std::optional<std::vector<CEOID>> oids();
    bool exists(CEOID oid);
    // The stored values of a contact in id order; none for an unknown oid or a read failure.
    std::optional<std::vector<StoredValue>> values(CEOID oid);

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
    std::optional<std::pair<std::int64_t, std::int64_t>> m_oids_version;
    std::vector<CEOID> m_oids;
};

// A value of a row read as a StoredValue (columns: prop id, value).
StoredValue read_stored_value(Query const& query, int id_column, int value_column);

} // namespace device::pim
