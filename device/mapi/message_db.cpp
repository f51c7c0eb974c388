/*
 * Keeps message stores, folders, messages, properties and recipients in one SQLite database, and
 * answers what a folder held at an earlier moment. Each arrival, move or delete goes through
 * place(), which ends a message's current placement and may open a new one, numbered by one
 * growing counter; snapshot() reads that counter, and count_messages() and message_ids() take its
 * value to see the folder as it was then. Writes that span several statements run inside a
 * Transaction, and returning before commit() leaves the whole change uncommitted. current() runs
 * layout() before anything else, since the other methods need its tables. Folders, the SMS inbox
 * id and the last count of each folder are cached in the object under the connection's lock.
 */
#include "message_db.h"
#include "objects.h"

#include "../core/root_database.h"
#include "../core/state.h"

#include <algorithm>
#include <mutex>
#include <tuple>

namespace device::mapi {
namespace {

// Rules the rest of the code leans on: `value` has no declared type, so a number or a blob is
// stored as bound and the tag says which it is. props is keyed by property id, not by the whole
// tag, so a property written again with another type replaces the old one. A recipient's values
// are keyed by `seq` instead, so one property may occur twice there. A placement whose `until` is
// null is the current one. AUTOINCREMENT keeps ids from being reused, so an old message id never
// comes to mean a newer message.
const char* const k_schema = R"(
CREATE TABLE IF NOT EXISTS stores(
    id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, name BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS folders(
    id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL, role INTEGER NOT NULL,
    name BLOB NOT NULL, UNIQUE(store, role));
CREATE TABLE IF NOT EXISTS messages(
    id INTEGER PRIMARY KEY AUTOINCREMENT, folder INTEGER NOT NULL, submitted INTEGER NOT NULL DEFAULT 0,
    unread INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS messages_by_folder ON messages(folder, id);
CREATE INDEX IF NOT EXISTS messages_unread ON messages(folder, unread);
CREATE TABLE IF NOT EXISTS props(
    message INTEGER NOT NULL, prop_id INTEGER NOT NULL, tag INTEGER NOT NULL, value,
    PRIMARY KEY(message, prop_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS recipients(
    message INTEGER NOT NULL, position INTEGER NOT NULL, seq INTEGER NOT NULL, tag INTEGER NOT NULL,
    value, PRIMARY KEY(message, position, seq)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS placements(
    id INTEGER PRIMARY KEY AUTOINCREMENT, message INTEGER NOT NULL, folder INTEGER NOT NULL, until INTEGER);
CREATE INDEX IF NOT EXISTS placements_by_folder ON placements(folder, message, until);
CREATE INDEX IF NOT EXISTS placements_by_end ON placements(folder, until);
CREATE INDEX IF NOT EXISTS placements_current ON placements(message) WHERE until IS NULL;
CREATE TABLE IF NOT EXISTS named_props(
    id INTEGER PRIMARY KEY AUTOINCREMENT, guid BLOB NOT NULL, kind INTEGER NOT NULL, name BLOB NOT NULL,
    UNIQUE(guid, kind, name));
)";

// A store laid out before placements were kept gets one for every message it holds.
constexpr std::int64_t k_layout_version = 1;

// Row 1 of named_props maps to 0x8000 and row 32767 to 0xFFFE, which leaves 32767 names for the
// whole database.
constexpr ULONG k_first_named_id = 0x8000;
constexpr ULONG k_last_named_id = 0xFFFE;

struct FolderSeed {
    FolderRole role;
    const char16_t* name;
};
// layout() inserts these in this order for each store. In a new database the first store's folders
// get ids 1 to 5 and the SMS store's 6 to 10, which makes the SMS inbox folder 7. The role is what
// code looks a folder up by; the name is only stored.
constexpr FolderSeed k_folders[] = {
    { FolderRole::root, u"" },
    { FolderRole::inbox, u"Inbox" },
    { FolderRole::sent, u"Sent Items" },
    { FolderRole::drafts, u"Drafts" },
    { FolderRole::outbox, u"Outbox" },
};

// The property type alone picks the member that is stored, and read_value() makes the same choice
// from the stored tag. The two must stay in step, or a value would come back through the wrong
// member.
void bind_value(Query& query, int index, Prop const& prop)
{
    if (is_byte_type(PROP_TYPE(prop.tag)))
        query.bind(index, prop.bytes.data(), prop.bytes.size());
    else
        query.bind(index, prop.number);
}

// The tag has to be read first, because it decides how the value column is read. The member that
// is not used keeps its default.
Prop read_value(Query& query, int tag_column, int value_column)
{
    Prop prop;
    prop.tag = static_cast<ULONG>(query.integer(tag_column));
    if (is_byte_type(PROP_TYPE(prop.tag)))
        prop.bytes = query.bytes(value_column);
    else
        prop.number = query.integer(value_column);
    return prop;
}

// One value of a recipient as the recipients table keeps it.
struct RecipientValue {
    // Index of the recipient in the list given to set_recipients(); it can have gaps, because a
    // recipient without values stores no row.
    std::int64_t position { 0 };
    // Order of the value within its recipient, counted from 0.
    std::int64_t seq { 0 };
    Prop prop;
};

// The rows of a recipient table: PR_ROWID with the row number, then the recipient's values.
std::vector<PropList> recipient_rows(std::vector<RecipientValue> values)
{
    // message() reads recipients through a UNION ALL without an ORDER BY, so the order is made
    // here. The grouping below compares neighbours only and would split a recipient whose values
    // were not adjacent.
    std::sort(values.begin(), values.end(),
        [](auto const& a, auto const& b) { return std::tie(a.position, a.seq) < std::tie(b.position, b.seq); });
    std::vector<PropList> rows;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 0 || values[i].position != values[i - 1].position) {
            rows.emplace_back();
            // Room for the row number and the four values every recipient of the program has.
            rows.back().reserve(5);
            // The row number counts the rows made so far and is not the stored position: positions
            // 0 and 2 become rows 0 and 1.
            rows.back().push_back(Prop::integer(PR_ROWID, static_cast<std::int64_t>(rows.size() - 1)));
        }
        rows.back().push_back(std::move(values[i].prop));
    }
    return rows;
}

// Expects the columns id, name, kind in that order, so each SELECT that feeds it must list them
// so. Whether it is the SMS store comes from `kind`, which rename_store() leaves alone.
StoreRecord read_store(Query& query)
{
    return StoreRecord { query.integer(0), query.utf16(1), query.text(2) == "sms" };
}

} // namespace

const char* folder_role_name(FolderRole role)
{
    switch (role) {
    case FolderRole::root:
        return "root";
    case FolderRole::inbox:
        return "inbox";
    case FolderRole::sent:
        return "sent";
    case FolderRole::drafts:
        return "drafts";
    case FolderRole::outbox:
        return "outbox";
    }
    // Reached only for a value outside the enum, such as a role number cast from a database row.
    return "";
}

// Compares against the names of the seeded roles, so the two directions cannot drift apart. An
// empty or unknown name gives none, as no seeded role has an empty name.
std::optional<FolderRole> folder_role_from_name(std::string const& name)
{
    for (auto const& seed : k_folders) {
        if (name == folder_role_name(seed.role))
            return seed.role;
    }
    return std::nullopt;
}

std::shared_ptr<MessageDb> MessageDb::current()
{
    return detail::root_database<MessageDb>("messages.db", [](MessageDb& db) {
        if (!db.layout())
            return false;
        // Comes after layout(), which creates the tables it counts in. Its outcome is not looked
        // at, so it does not decide whether the database opens.
        recount_unread_on_open(db);
        return true;
    });
}

// Runs at each opening and must therefore be repeatable: the schema creates only what is absent,
// the version guards the placements, and the store count guards the seeding.
bool MessageDb::layout()
{
    if (!m_connection->execute(k_schema))
        return false;
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return false;
    {
        Query version(*m_connection, "PRAGMA user_version");
        if (!version.step())
            return false;
        // A new database has version 0 too, but holds no messages yet, so the INSERT adds nothing
        // and only the version is set. In an older one each message gets a placement in its
        // present folder, in id order.
        if (version.integer(0) < k_layout_version) {
            Query placed(*m_connection, "INSERT INTO placements(message, folder) SELECT id, folder FROM messages ORDER BY id");
            // The 1 is written out and must match k_layout_version. Were the constant raised
            // alone, the test above would hold at every opening and each message would get yet
            // another current placement.
            Query mark(*m_connection, "PRAGMA user_version = 1");
            if (!placed.run() || !mark.run())
                return false;
        }
    }
    {
        Query existing(*m_connection, "SELECT COUNT(*) FROM stores");
        if (!existing.step())
            return false;
        // Stores exist, so nothing is seeded; the commit is still needed to keep the placements
        // and version written above.
        if (existing.integer(0) > 0)
            return transaction.commit();
    }
    // A new phone: the desktop synchronisation store and the SMS store, each with its folders.
    struct StoreSeed {
        const char* kind;
        const char16_t* name;
    };
    for (auto seed : { StoreSeed { "activesync", u"ActiveSync" }, StoreSeed { "sms", u"SMS" } }) {
        Query store(*m_connection, "INSERT INTO stores(kind, name) VALUES(?1, ?2)");
        if (!store.bind(1, std::string(seed.kind)).bind(2, std::u16string(seed.name)).run())
            return false;
        // Read before the folders are inserted, since each of those inserts changes the last id.
        std::int64_t store_id = m_connection->last_insert_id();
        for (auto const& folder : k_folders) {
            Query insert(*m_connection, "INSERT INTO folders(store, role, name) VALUES(?1, ?2, ?3)");
            insert.bind(1, store_id).bind(2, static_cast<std::int64_t>(folder.role)).bind(3, std::u16string(folder.name));
            if (!insert.run())
                return false;
        }
    }
    return transaction.commit();
}

std::vector<StoreRecord> MessageDb::stores()
{
    std::vector<StoreRecord> result;
    Query query(*m_connection, "SELECT id, name, kind FROM stores ORDER BY id");
    while (query.step())
        result.push_back(read_store(query));
    return result;
}

std::optional<StoreRecord> MessageDb::store(std::int64_t id)
{
    Query query(*m_connection, "SELECT id, name, kind FROM stores WHERE id = ?1");
    if (!query.bind(1, id).step())
        return std::nullopt;
    return read_store(query);
}

// Looks for the kind and takes the lowest id, so the answer stays the same after a rename.
std::optional<StoreRecord> MessageDb::sms_store()
{
    Query query(*m_connection, "SELECT id, name, kind FROM stores WHERE kind = 'sms' ORDER BY id LIMIT 1");
    if (!query.step())
        return std::nullopt;
    return read_store(query);
}

// Matches by name, so all stores of that name are renamed. False also when no store has it, which
// run() alone would not show.
bool MessageDb::rename_store(std::u16string const& from, std::u16string const& to)
{
    Query query(*m_connection, "UPDATE stores SET name = ?2 WHERE name = ?1");
    return query.bind(1, from).bind(2, to).run() && m_connection->changes() > 0;
}

// Hands out a reference to the cached list, which is not touched again once it is filled. An empty
// list means "not read yet".
std::vector<FolderRecord> const& MessageDb::folders()
{
    std::lock_guard guard(m_connection->lock());
    if (!m_folders.empty())
        return m_folders;
    Query query(*m_connection, "SELECT id, store, role, name FROM folders ORDER BY id");
    std::vector<FolderRecord> folders;
    while (query.step())
        folders.push_back({ query.integer(0), query.integer(1), static_cast<FolderRole>(query.integer(2)), query.utf16(3) });
    // A list cut short by an error is dropped rather than cached; the next call then finds the
    // cache empty and reads again.
    if (!query.failed())
        m_folders = std::move(folders);
    return m_folders;
}

std::optional<FolderRecord> MessageDb::folder(std::int64_t id)
{
    for (auto const& folder : folders()) {
        if (folder.id == id)
            return folder;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MessageDb::folder_store(std::int64_t folder)
{
    for (auto const& record : folders()) {
        if (record.id == folder)
            return record.store;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MessageDb::folder_id(std::int64_t store, FolderRole role)
{
    for (auto const& folder : folders()) {
        if (folder.store == store && folder.role == role)
            return folder.id;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MessageDb::sms_inbox()
{
    // Held while folder_id() goes through folders(), which takes the same lock, so it has to be
    // one that a thread can take twice. A missing store or folder is not remembered and is looked
    // up again next time.
    std::lock_guard guard(m_connection->lock());
    if (!m_sms_inbox) {
        if (auto store = sms_store())
            m_sms_inbox = folder_id(store->id, FolderRole::inbox);
    }
    return m_sms_inbox;
}

// Both halves of the statement return five columns: the kind, two numbers whose meaning depends on
// the kind, then tag and value. Recipient rows are collected apart because nothing fixes the order
// in which rows arrive.
std::optional<MessageRecord> MessageDb::message(std::int64_t id)
{
    // The message row with its properties (kind 0), and its recipients (kind 1), in one statement.
    Query query(*m_connection,
        "SELECT 0, m.folder, m.submitted, p.tag, p.value FROM messages m "
        "LEFT JOIN props p ON p.message = m.id WHERE m.id = ?1 "
        "UNION ALL SELECT 1, position, seq, tag, value FROM recipients WHERE message = ?1");
    query.bind(1, id);
    std::optional<MessageRecord> record;
    std::vector<RecipientValue> recipients;
    while (query.step()) {
        if (query.integer(0) != 0) {
            recipients.push_back({ query.integer(1), query.integer(2), read_value(query, 3, 4) });
            continue;
        }
        if (!record) {
            record = MessageRecord { id, query.integer(1), query.integer(2) != 0, {}, {} };
            // Room for what an SMS has, and the entry id an opened message adds.
            record->props.reserve(12);
        }
        // The LEFT JOIN gives a message without properties one row with a null tag. That row
        // proves the message exists but carries no property.
        if (!query.is_null(3))
            record->props.push_back(read_value(query, 3, 4));
    }
    // Only a row of the messages table creates the record, so recipient rows alone do not make a
    // message.
    if (query.failed() || !record)
        return std::nullopt;
    record->recipients = recipient_rows(std::move(recipients));
    return record;
}

std::optional<std::int64_t> MessageDb::snapshot()
{
    // The AUTOINCREMENT counter of the placements, which every arrival, move and delete advances.
    Query query(*m_connection, "SELECT seq FROM sqlite_sequence WHERE name = 'placements'");
    if (query.step())
        return query.integer(0);
    if (query.failed())
        return std::nullopt;
    // SQLite has no counter row until something is inserted. Moment 0 lies before the first
    // placement id, so each folder is empty at it.
    return 0;
}

std::int64_t MessageDb::count_messages(std::int64_t folder, std::int64_t snapshot)
{
    // What a folder held at a moment never changes, so a count is kept for as long as the next
    // table is made at the same moment: a poll of an unchanged store counts nothing.
    std::lock_guard guard(m_connection->lock());
    // One entry for each folder, replaced when the moment differs. The lock is held to the end, so
    // `kept` still points at the right entry when it is overwritten.
    auto kept = std::find_if(m_counts.begin(), m_counts.end(), [&](auto const& c) { return c.folder == folder; });
    if (kept != m_counts.end() && kept->snapshot == snapshot)
        return kept->count;
    // The messages still there that came before the moment, and those that came before it and
    // left after it: each count reads one range of an index.
    Query query(*m_connection,
        "SELECT (SELECT COUNT(*) FROM placements WHERE folder = ?1 AND until IS NULL AND id <= ?2) "
        "+ (SELECT COUNT(*) FROM placements WHERE folder = ?1 AND until > ?2 AND id <= ?2)");
    // A failure returns before anything is stored, so -1 is never kept as a count.
    if (!query.bind(1, folder).bind(2, snapshot).step())
        return -1;
    FolderCount counted { folder, snapshot, query.integer(0) };
    if (kept != m_counts.end())
        *kept = counted;
    else
        m_counts.push_back(counted);
    return counted.count;
}

// Works from placements and not from messages, so an id can be listed although the message has
// since been deleted or moved; a reader must expect message() to find nothing for it.
std::optional<std::vector<std::int64_t>> MessageDb::message_ids(std::int64_t folder, std::int64_t snapshot,
    std::int64_t after, std::int64_t skip, std::int64_t limit)
{
    if (detail::enter("messages.db:message_ids"))
        return std::nullopt;
    std::vector<std::int64_t> ids;
    // A placement holds at a moment when id <= moment < until. Say placement 5 puts a message in a
    // folder and placement 9 moves it away: at moment 7 the old folder still lists it, at 9 only
    // the new one does. At most one placement of a message fits a moment, so no id comes twice.
    // With ids 3, 5, 8 and 9, after 3, skip 1 and limit 2 give 8 and 9.
    Query query(*m_connection,
        "SELECT message FROM placements WHERE folder = ?1 AND message > ?2 AND id <= ?3 "
        "AND (until IS NULL OR until > ?3) ORDER BY message LIMIT ?4 OFFSET ?5");
    query.bind(1, folder).bind(2, after).bind(3, snapshot).bind(4, limit).bind(5, skip);
    while (query.step())
        ids.push_back(query.integer(0));
    if (query.failed())
        return std::nullopt;
    return ids;
}

// Must run inside the caller's transaction, together with the change to the messages table;
// otherwise a reader could see a message in two folders or in none.
bool MessageDb::place(std::int64_t message, std::optional<std::int64_t> folder)
{
    // The moment of the change is the new placement's id, or for a delete the next value of the
    // same counter; the message's current placement ends there.
    std::int64_t moment = 0;
    if (folder) {
        Query insert(*m_connection, "INSERT INTO placements(message, folder) VALUES(?1, ?2)");
        if (!insert.bind(1, message).bind(2, *folder).run())
            return false;
        moment = m_connection->last_insert_id();
    } else {
        // A delete inserts no placement, so the counter is moved by hand. If it stands at 9, the
        // placement ends at 10: a table made at moment 9 keeps the message, one made at 10 does
        // not, and the next arrival becomes 11.
        Query advance(*m_connection, "UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = 'placements'");
        if (!advance.run())
            return false;
        auto now = snapshot();
        if (!now)
            return false;
        moment = *now;
    }
    // The new placement has a null `until` as well; without the test on its id it would be ended
    // at the moment it began.
    Query end(*m_connection, "UPDATE placements SET until = ?2 WHERE message = ?1 AND until IS NULL AND id <> ?2");
    return end.bind(1, message).bind(2, moment).run();
}

// Opens no transaction and does not check that the message exists; its callers do both. Properties
// that are not in the list stay as they are.
bool MessageDb::write_props(std::int64_t message, PropList const& props)
{
    for (auto const& prop : props) {
        // The read bit is also kept with the message, so that counting a folder's unread
        // messages reads the unread ones only.
        if (PROP_ID(prop.tag) == PROP_ID(PR_MESSAGE_FLAGS)) {
            Query unread(*m_connection, "UPDATE messages SET unread = ?2 WHERE id = ?1");
            // Flags of 0 store unread 1, and flags with MSGFLAG_READ set store 0. A message that
            // never had flags written keeps the column's default of 0 and is not counted as
            // unread.
            if (!unread.bind(1, message).bind(2, (prop.number & MSGFLAG_READ) ? 0 : 1).run())
                return false;
        }
        Query insert(*m_connection, "INSERT OR REPLACE INTO props(message, prop_id, tag, value) VALUES(?1, ?2, ?3, ?4)");
        insert.bind(1, message).bind(2, static_cast<std::int64_t>(PROP_ID(prop.tag))).bind(3, static_cast<std::int64_t>(prop.tag));
        bind_value(insert, 4, prop);
        if (!insert.run())
            return false;
    }
    return true;
}

std::optional<std::int64_t> MessageDb::create_message(std::int64_t folder, PropList const& props)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return std::nullopt;
    Query insert(*m_connection, "INSERT INTO messages(folder) VALUES(?1)");
    if (!insert.bind(1, folder).run())
        return std::nullopt;
    // Has to be taken before place(), which inserts a placement and so changes the last id.
    std::int64_t id = m_connection->last_insert_id();
    if (!place(id, folder) || !write_props(id, props) || !transaction.commit())
        return std::nullopt;
    return id;
}

bool MessageDb::set_props(std::int64_t message, PropList const& props)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return false;
    {
        // The props table has no link to messages, so without this test values would be stored
        // under the id of a deleted message.
        Query exists(*m_connection, "SELECT 1 FROM messages WHERE id = ?1");
        if (!exists.bind(1, message).step())
            return false;
    }
    return write_props(message, props) && transaction.commit();
}

std::optional<std::vector<PropList>> MessageDb::recipients(std::int64_t message)
{
    if (detail::enter("messages.db:recipients"))
        return std::nullopt;
    std::vector<RecipientValue> values;
    Query query(*m_connection,
        "SELECT position, seq, tag, value FROM recipients WHERE message = ?1 ORDER BY position, seq");
    query.bind(1, message);
    while (query.step())
        values.push_back({ query.integer(0), query.integer(1), read_value(query, 2, 3) });
    if (query.failed())
        return std::nullopt;
    return recipient_rows(std::move(values));
}

bool MessageDb::set_recipients(std::int64_t message, std::vector<PropList> const& entries)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return false;
    {
        Query exists(*m_connection, "SELECT 1 FROM messages WHERE id = ?1");
        if (!exists.bind(1, message).step())
            return false;
        // The old list goes in the same transaction that writes the new one, so a failed insert
        // does not lose it. An empty `entries` leaves the message without recipients.
        Query clear(*m_connection, "DELETE FROM recipients WHERE message = ?1");
        if (!clear.bind(1, message).run())
            return false;
    }
    std::int64_t position = 0;
    for (auto const& entry : entries) {
        std::int64_t seq = 0;
        for (auto const& prop : entry) {
            Query insert(*m_connection,
                "INSERT INTO recipients(message, position, seq, tag, value) VALUES(?1, ?2, ?3, ?4, ?5)");
            // The sequence number keeps the caller's order and lets an entry hold the same
            // property twice.
            insert.bind(1, message).bind(2, position).bind(3, seq++).bind(4, static_cast<std::int64_t>(prop.tag));
            bind_value(insert, 5, prop);
            if (!insert.run())
                return false;
        }
        // Advances even for an entry without values, which leaves no row; recipient_rows() closes
        // the gap when the list is read.
        ++position;
    }
    return transaction.commit();
}

// All or nothing when the database fails: one failing statement returns 0 and commits none of the
// deletions. Placements are ended but kept, since older snapshots still count them.
std::size_t MessageDb::delete_messages(std::int64_t folder, std::vector<std::int64_t> const& ids)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return 0;
    std::size_t deleted = 0;
    for (auto id : ids) {
        Query message(*m_connection, "DELETE FROM messages WHERE id = ?1 AND folder = ?2");
        if (!message.bind(1, id).bind(2, folder).run())
            return 0;
        // Tells an id that is not in this folder, or was deleted earlier in this loop, from a real
        // deletion. With 4 in the folder and 9 elsewhere, the ids 4, 4, 9 count as 1. It must be
        // read before the next statement replaces the change count.
        if (m_connection->changes() == 0)
            continue;
        Query props(*m_connection, "DELETE FROM props WHERE message = ?1");
        Query recipients(*m_connection, "DELETE FROM recipients WHERE message = ?1");
        if (!props.bind(1, id).run() || !recipients.bind(1, id).run() || !place(id, std::nullopt))
            return 0;
        ++deleted;
    }
    return transaction.commit() ? deleted : 0;
}

MessageDb::Submit MessageDb::submit(std::int64_t message)
{
    // One statement, so a recipient list replaced meanwhile by another process is seen whole.
    Query query(*m_connection,
        "UPDATE messages SET submitted = 1 WHERE id = ?1 AND EXISTS (SELECT 1 FROM recipients WHERE message = ?1)");
    if (!query.bind(1, message).run())
        return Submit::failed;
    // A row that matches counts as changed even if it was already submitted, so submitting twice
    // succeeds both times.
    if (m_connection->changes() > 0)
        return Submit::submitted;
    Query exists(*m_connection, "SELECT 1 FROM messages WHERE id = ?1");
    // No row changed, either for want of recipients or because the message is gone; this second
    // look only picks the answer and writes nothing.
    return exists.bind(1, message).step() ? Submit::no_recipients : Submit::failed;
}

bool MessageDb::move_message(std::int64_t message, std::int64_t folder, PropList const& props)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return false;
    Query move(*m_connection, "UPDATE messages SET folder = ?2, submitted = 0 WHERE id = ?1");
    // No changed row means there is no such message. The test comes before place(), which would
    // otherwise record a placement for a message that does not exist.
    if (!move.bind(1, message).bind(2, folder).run() || m_connection->changes() == 0)
        return false;
    return place(message, folder) && write_props(message, props) && transaction.commit();
}

bool MessageDb::send_submitted(std::int64_t message, std::int64_t outbox, std::int64_t sent, PropList const& props)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return false;
    // Only while it is still a submitted message of the outbox: of several transports that see
    // it, the first to get here sends it and the others find it gone.
    Query move(*m_connection,
        "UPDATE messages SET folder = ?3, submitted = 0 WHERE id = ?1 AND folder = ?2 AND submitted = 1");
    // The UPDATE itself decides who sends: once one caller has moved the row to `sent`, the same
    // UPDATE from another matches no row and ends here, before any placement or property is
    // written.
    if (!move.bind(1, message).bind(2, outbox).bind(3, sent).run() || m_connection->changes() == 0)
        return false;
    return place(message, sent) && write_props(message, props) && transaction.commit();
}

// The list is only a hint of what to send, since a message can be moved or sent right after it is
// read; send_submitted() checks each one again.
std::vector<std::int64_t> MessageDb::submitted_messages(std::int64_t folder)
{
    std::vector<std::int64_t> ids;
    Query query(*m_connection, "SELECT id FROM messages WHERE folder = ?1 AND submitted = 1 ORDER BY id");
    query.bind(1, folder);
    while (query.step())
        ids.push_back(query.integer(0));
    return ids;
}

std::optional<std::int64_t> MessageDb::count_unread(std::int64_t folder)
{
    if (detail::enter("messages.db:count_unread"))
        return std::nullopt;
    // Relies on the `unread` column that write_props() keeps in step with the flags, and reads the
    // folder as it is now, not at a snapshot.
    Query query(*m_connection, "SELECT COUNT(*) FROM messages WHERE folder = ?1 AND unread = 1");
    if (!query.bind(1, folder).step())
        return std::nullopt;
    return query.integer(0);
}

// The set, the kind and the name bytes together identify a name, so equal bytes under another kind
// are another property. Finding and adding share one transaction.
std::optional<ULONG> MessageDb::named_property(GUID const& set, ULONG kind, std::vector<std::uint8_t> const& name, bool create)
{
    Transaction transaction(*m_connection);
    if (!transaction.active())
        return std::nullopt;
    std::int64_t row = 0;
    {
        Query find(*m_connection, "SELECT id FROM named_props WHERE guid = ?1 AND kind = ?2 AND name = ?3");
        find.bind(1, &set, sizeof set).bind(2, static_cast<std::int64_t>(kind)).bind(3, name.data(), name.size());
        if (find.step())
            row = find.integer(0);
        else if (find.failed())
            return std::nullopt;
    }
    // Row ids start at 1, so 0 can stand for "not found".
    if (row == 0) {
        if (!create)
            return std::nullopt;
        Query insert(*m_connection, "INSERT INTO named_props(guid, kind, name) VALUES(?1, ?2, ?3)");
        insert.bind(1, &set, sizeof set).bind(2, static_cast<std::int64_t>(kind)).bind(3, name.data(), name.size());
        if (!insert.run())
            return std::nullopt;
        row = m_connection->last_insert_id();
    }
    // The id is derived from the row and not stored, so rows must not be renumbered: the props
    // table holds ids made from them. The sum is 64 bits wide and is compared with the limit
    // before it is narrowed, so a large row cannot wrap into a valid id.
    auto id = k_first_named_id + static_cast<std::uint64_t>(row - 1);
    // Row 32768 would give 0xFFFF. It is refused before the commit, so the row just inserted is
    // not kept.
    if (id > k_last_named_id || !transaction.commit())
        return std::nullopt;
    return static_cast<ULONG>(id);
}

} // namespace device::mapi
