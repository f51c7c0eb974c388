#include "contacts_db.h"

#include "../core/root_database.h"
#include "../core/state.h"
#include "../core/utf.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace device::pim {
namespace {

// Oids come from AUTOINCREMENT, so a removed contact's oid is never given again.
const char* const k_schema = R"(
CREATE TABLE IF NOT EXISTS contacts(oid INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS props(
    oid INTEGER NOT NULL, prop INTEGER NOT NULL, value, PRIMARY KEY(oid, prop)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS notice_windows(
    pid INTEGER NOT NULL, app INTEGER NOT NULL, window INTEGER NOT NULL, flags INTEGER NOT NULL,
    PRIMARY KEY(pid, app)) WITHOUT ROWID;
)";

bool process_alive(std::int64_t pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

StoredValue read_stored_value(Query const& query, int id_column, int value_column)
{
    StoredValue value;
    value.id = static_cast<CEPROPID>(query.integer(id_column));
    if (query.is_integer(value_column)) {
        value.kind = StoredValue::Kind::integer;
        value.number = query.integer(value_column);
    } else if (query.is_blob(value_column)) {
        // Strings are kept as UTF-16LE; an odd byte at the end is no character and is dropped.
        value.kind = StoredValue::Kind::text;
        value.text = query.utf16(value_column);
    } else if (query.is_text(value_column)) {
        // Text written by other tools (UTF-8) is taken as well.
        value.kind = StoredValue::Kind::text;
        value.text = detail::to_utf16(query.text(value_column));
    }
    return value;
}

std::shared_ptr<ContactsDb> ContactsDb::current()
{
    return detail::root_database<ContactsDb>("contacts.db", [](ContactsDb& db) { return db.layout(); });
}

bool ContactsDb::layout() { return m_connection->execute(k_schema); }

std::optional<std::pair<std::int64_t, std::int64_t>> ContactsDb::version()
{
    Query query(*m_connection, "PRAGMA data_version");
    if (!query.step())
        return std::nullopt;
    return std::make_pair(query.integer(0), m_connection->total_changes());
}

std::vector<StoredValue> const* ContactsSnapshot::find(CEOID oid) const
{
    auto found = std::lower_bound(oids.begin(), oids.end(), oid);
    if (found == oids.end() || *found != oid)
        return nullptr;
    return &values[static_cast<std::size_t>(found - oids.begin())];
}

std::shared_ptr<ContactsSnapshot const> ContactsDb::snapshot(bool recent)
{
    // Another connection's commit moves data_version, this connection's own moves total_changes.
    std::lock_guard guard(m_connection->lock());
    auto checked = std::chrono::steady_clock::now();
    if (recent && m_snapshot && m_snapshot_version && m_snapshot_version->second == m_connection->total_changes()
        && checked - m_snapshot_checked < std::chrono::milliseconds(1))
        return m_snapshot;
    auto now = version();
    m_snapshot_checked = checked;
    if (now && m_snapshot && m_snapshot_version == now)
        return m_snapshot;
    auto made = std::make_shared<ContactsSnapshot>();
    Query query(*m_connection,
        "SELECT contacts.oid, props.prop, props.value FROM contacts LEFT JOIN props ON props.oid = contacts.oid "
        "ORDER BY contacts.oid, props.prop");
    while (query.step()) {
        auto oid = static_cast<CEOID>(query.integer(0));
        if (made->oids.empty() || made->oids.back() != oid) {
            made->oids.push_back(oid);
            made->values.emplace_back();
        }
        // A contact without properties has one row with a NULL prop.
        if (!query.is_null(1))
            made->values.back().push_back(read_stored_value(query, 1, 2));
    }
    if (query.failed())
        return nullptr;
    m_snapshot = std::move(made);
    m_snapshot_version = now;
    return m_snapshot;
}

bool ContactsDb::exists(CEOID oid)
{
    Query query(*m_connection, "SELECT 1 FROM contacts WHERE oid = ?1");
    query.bind(1, static_cast<std::int64_t>(oid));
    return query.step();
}

bool ContactsDb::write_values(CEOID oid, std::vector<ContactValue> const& values)
{
    for (auto const& value : values) {
        if (value.id == PIMPR_OID)
            continue;
        bool is_string = TypeFromPropID(value.id) == CEVT_LPWSTR;
        if (is_string && value.text.empty()) {
            Query erase(*m_connection, "DELETE FROM props WHERE oid = ?1 AND prop = ?2");
            if (!erase.bind(1, static_cast<std::int64_t>(oid)).bind(2, static_cast<std::int64_t>(value.id)).run())
                return false;
            continue;
        }
        Query write(*m_connection, "INSERT OR REPLACE INTO props(oid, prop, value) VALUES(?1, ?2, ?3)");
        write.bind(1, static_cast<std::int64_t>(oid)).bind(2, static_cast<std::int64_t>(value.id));
        if (is_string)
            write.bind(3, value.text);
        else
            write.bind(3, value.number);
        if (!write.run())
            return false;
    }
    return true;
}

std::optional<CEOID> ContactsDb::add(std::vector<ContactValue> const& values)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return std::nullopt;
    Query insert(*m_connection, "INSERT INTO contacts(created) VALUES(0)");
    if (!insert.run())
        return std::nullopt;
    auto oid = m_connection->last_insert_id();
    if (oid <= 0 || oid > 0x7FFFFFFF)
        return std::nullopt;
    if (!write_values(static_cast<CEOID>(oid), values) || !transaction.commit())
        return std::nullopt;
    return static_cast<CEOID>(oid);
}

bool ContactsDb::change(CEOID oid, std::vector<ContactValue> const& values)
{
    Transaction transaction(*m_connection);
    if (!transaction.active() || !exists(oid))
        return false;
    return write_values(oid, values) && transaction.commit();
}

bool ContactsDb::remove(CEOID oid)
{
    Transaction transaction(*m_connection);
    if (!transaction.active() || !exists(oid))
        return false;
    Query props(*m_connection, "DELETE FROM props WHERE oid = ?1");
    Query contact(*m_connection, "DELETE FROM contacts WHERE oid = ?1");
    return props.bind(1, static_cast<std::int64_t>(oid)).run() && contact.bind(1, static_cast<std::int64_t>(oid)).run()
        && transaction.commit();
}

std::optional<std::pair<CEOID, CEPROPID>> ContactsDb::find_first(std::vector<CEPROPID> const& ids,
    std::function<bool(std::u16string const&)> const& matches)
{
    auto contacts = snapshot();
    if (!contacts)
        return std::nullopt;
    for (std::size_t i = 0; i < contacts->oids.size(); ++i) {
        for (auto id : ids) {
            auto const& values = contacts->values[i];
            auto found = std::lower_bound(values.begin(), values.end(), id,
                [](StoredValue const& value, CEPROPID wanted) { return value.id < wanted; });
            if (found != values.end() && found->id == id && found->kind == StoredValue::Kind::text
                && matches(found->text))
                return std::make_pair(contacts->oids[i], id);
        }
    }
    return std::nullopt;
}

std::vector<NoticeWindow> ContactsDb::notice_windows()
{
    std::lock_guard guard(m_connection->lock());
    std::vector<NoticeWindow> result;
    std::vector<NoticeWindow> dead;
    {
        Query query(*m_connection, "SELECT pid, app, window, flags FROM notice_windows ORDER BY pid, app");
        while (query.step()) {
            NoticeWindow window { query.integer(0), query.integer(1), static_cast<std::uint64_t>(query.integer(2)),
                static_cast<ULONG>(query.integer(3)) };
            (process_alive(window.pid) ? result : dead).push_back(window);
        }
    }
    for (auto const& window : dead)
        drop_notice_window(window.pid, window.app);
    return result;
}

bool ContactsDb::set_notice_window(NoticeWindow const& window)
{
    Query query(*m_connection,
        "INSERT OR REPLACE INTO notice_windows(pid, app, window, flags) VALUES(?1, ?2, ?3, ?4)");
    return query.bind(1, window.pid)
        .bind(2, window.app)
        .bind(3, static_cast<std::int64_t>(window.window))
        .bind(4, static_cast<std::int64_t>(window.flags))
        .run();
}

bool ContactsDb::drop_notice_window(std::int64_t pid, std::int64_t app)
{
    Query query(*m_connection, "DELETE FROM notice_windows WHERE pid = ?1 AND app = ?2");
    return query.bind(1, pid).bind(2, app).run();
}

} // namespace device::pim
