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
    // The store's moment now. Every arrival, move and delete is a later moment, and what a folder
    // held at a moment stays known, so a table made at it is a true snapshot.
    std::optional<std::int64_t> snapshot();
    // The messages the folder held at the snapshot; -1 on failure.
    std::int64_t count_messages(std::int64_t folder, std::int64_t snapshot);
    // Ids of the messages the folder held at the snapshot, in id order: those after `after`, less
    // the first `skip` of them, at most `limit`. None when the store cannot be read.
    std::optional<std::vector<std::int64_t>> message_ids(std::int64_t folder, std::int64_t snapshot,
        std::int64_t after, std::int64_t skip, std::int64_t limit);

    std::optional<std::int64_t> create_message(std::int64_t folder, PropList const& props);
    // Writes the properties of an existing message (in one transaction); false when it is gone.
    bool set_props(std::int64_t message, PropList const& props);
    // The recipients in order, each as a row of the recipient table: PR_ROWID with its row
    // number, then its properties. None when the store cannot be read.
    std::optional<std::vector<PropList>> recipients(std::int64_t message);
    // Replaces the whole recipient list.
    bool set_recipients(std::int64_t message, std::vector<PropList> const& entries);
    // Deletes those of the ids that are messages of the folder; the number deleted.
    std::size_t delete_messages(std::int64_t folder, std::vector<std::int64_t> const& ids);
    // Marks the message ready to be sent, only while its recipient table holds a row.
    enum class Submit { submitted, no_recipients, failed };
    Submit submit(std::int64_t message);
    // Moves a message to another folder, clearing its submission, and writes the properties.
    bool move_message(std::int64_t message, std::int64_t folder, PropList const& props);
    // Moves a message from the outbox to sent items and writes the properties, in one transaction,
    // only while it is still a submitted message of the outbox; false when it is not (another
    // transport sent it) or the store cannot be written.
    bool send_submitted(std::int64_t message, std::int64_t outbox, std::int64_t sent, PropList const& props);
    std::vector<std::int64_t> submitted_messages(std::int64_t folder);
    // Messages of the folder whose PR_MESSAGE_FLAGS lack MSGFLAG_READ; none on failure.
    std::optional<std::int64_t> count_unread(std::int64_t folder);

    // The property id of a name (0x8000 and up), made when `create` is set; none when unknown.
    std::optional<ULONG> named_property(GUID const& set, ULONG kind, std::vector<std::uint8_t> const& name, bool create);

private:
    struct FolderCount {
        std::int64_t folder { 0 };
        std::int64_t snapshot { 0 };
        std::int64_t count { 0 };
    };

    bool layout();
    bool write_props(std::int64_t message, PropList const& props);
    // Ends the message's placement now and, unless it is deleted, starts one in `folder`.
    bool place(std::int64_t message, std::optional<std::int64_t> folder);
    std::vector<FolderRecord> const& folders();

    std::unique_ptr<Connection> m_connection;
    std::vector<FolderRecord> m_folders;
    std::optional<std::int64_t> m_sms_inbox;
    // The last count of each folder, good for tables made at the same moment.
    std::vector<FolderCount> m_counts;
};

} // namespace device::mapi
