// system/messages.db: the message stores, their folders, messages, recipients and named
// properties, shared by every process of the device. All SQL of the message store is here.
#pragma once

#include "props.h"
#include "../core/sql.h"

#include <device/com.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device::mapi {

using sql::Connection;
using sql::Query;
using sql::Transaction;

enum class FolderRole : int {
    root = 0,
    inbox = 1,
    sent = 2,
    drafts = 3,
    outbox = 4,
};

// "root", "inbox", "sent", "drafts", "outbox": the names of the tool and the failure switches.
const char* folder_role_name(FolderRole role);
std::optional<FolderRole> folder_role_from_name(std::string const& name);

struct StoreRecord {
    std::int64_t id { 0 };
    std::u16string name;
    bool is_sms { false };
};

struct FolderRecord {
    std::int64_t id { 0 };
    std::int64_t store { 0 };
    FolderRole role { FolderRole::root };
    std::u16string name;
};

struct MessageRecord {
    std::int64_t id { 0 };
    std::int64_t folder { 0 };
    bool submitted { false };
    PropList props;
    // The rows of its recipient table (see recipients()).
    std::vector<PropList> recipients;
};

class MessageDb {
public:
    // The database of the current device root, opened and laid out on first use; none without a
    // root or when it cannot be opened. Kept until the root changes.
    static std::shared_ptr<MessageDb> current();

    explicit MessageDb(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) { }

    Connection& connection() { return *m_connection; }

    std::vector<StoreRecord> stores();
    std::optional<StoreRecord> store(std::int64_t id);
    // The phone's own SMS store, whatever its display name says.
    std::optional<StoreRecord> sms_store();
    bool rename_store(std::u16string const& from, std::u16string const& to);

    // Folders never change once the store is laid out, so they are read once.
    std::optional<FolderRecord> folder(std::int64_t id);
    // The store that holds a folder.
    std::optional<std::int64_t> folder_store(std::int64_t folder);
    std::optional<std::int64_t> folder_id(std::int64_t store, FolderRole role);
    // The SMS store's inbox, whose unread messages the phone counts.
    std::optional<std::int64_t> sms_inbox();

    // The message with its properties and recipients, read together.
    std::optional<MessageRecord> message(std::int64_t id);
    // The highest message id given so far: a table's snapshot sees the messages up to it.
    std::int64_t newest_message_id();
    std::int64_t count_messages(std::int64_t folder, std::int64_t newest);
    // Ids of the folder's messages up to `newest` in id order: those after `after`, less the
    // first `skip` of them, at most `limit`.
    std::vector<std::int64_t> message_ids(std::int64_t folder, std::int64_t newest, std::int64_t after,
        std::int64_t skip, std::int64_t limit);

    std::optional<std::int64_t> create_message(std::int64_t folder, PropList const& props);
    // Writes the properties of an existing message (in one transaction); false when it is gone.
    bool set_props(std::int64_t message, PropList const& props);
    // The recipients in order, each as a row of the recipient table: PR_ROWID with its row
    // number, then its properties.
    std::vector<PropList> recipients(std::int64_t message);
    bool add_recipients(std::int64_t message, std::vector<PropList> const& entries);
    // Deletes those of the ids that are messages of the folder; the number deleted.
    std::size_t delete_messages(std::int64_t folder, std::vector<std::int64_t> const& ids);
    bool submit(std::int64_t message);
    // Moves a message to another folder, clearing its submission, and writes the properties.
    bool move_message(std::int64_t message, std::int64_t folder, PropList const& props);
    std::vector<std::int64_t> submitted_messages(std::int64_t folder);
    // Messages of the folder whose PR_MESSAGE_FLAGS lack MSGFLAG_READ.
    std::int64_t count_unread(std::int64_t folder);

    // The property id of a name (0x8000 and up), made when `create` is set; none when unknown.
    std::optional<ULONG> named_property(GUID const& set, ULONG kind, std::vector<std::uint8_t> const& name, bool create);

private:
    // Where the database stands: a commit of another connection moves PRAGMA data_version, a
    // row changed by this one moves its total of changes.
    struct Version {
        std::int64_t data { 0 };
        std::int64_t changes { 0 };
        bool operator==(Version const& other) const { return data == other.data && changes == other.changes; }
    };
    struct FolderCount {
        std::int64_t folder { 0 };
        std::int64_t newest { 0 };
        std::int64_t count { 0 };
        Version version;
    };

    bool layout();
    bool write_props(std::int64_t message, PropList const& props);
    std::vector<FolderRecord> const& folders();
    std::optional<Version> version();

    std::unique_ptr<Connection> m_connection;
    std::vector<FolderRecord> m_folders;
    std::optional<std::int64_t> m_sms_inbox;
    // The last count of each folder, good while the database stays where it was.
    std::vector<FolderCount> m_counts;
};

} // namespace device::mapi
