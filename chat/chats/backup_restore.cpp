// Restoring the backup: the file is read and checked whole, every message created in a fresh
// store, and only then the old messages deleted. Any failure before the deletions leaves the
// store as it was.
#include <chat/chats/backup_file.h>
#include <chat/chats/chat_store.h>

#include <chat/sms/sms_props.h>

#include <foundation/log/log.h>

namespace {

struct CreatedMessage {
    int32_t folder;
    Blob entry_id;
};

// Creates every message; on the first failure deletes those made and gives false.
bool create_all(SmsStore& store, std::vector<RestoredMessage> const& messages, std::vector<CreatedMessage>& created)
{
    for (RestoredMessage const& restored : messages) {
        get_log() << u"restore " << restored.message.body << u" " << restored.message.time << u"\n";
        ComPtr<IMessage> made;
        HRESULT result = S_OK;
        MapiBuffer<SPropValue> id;
        bool const good = store.folder(restored.folder).create_sms(restored.message, made)
            && (id = get_prop(made.get(), PR_ENTRYID, result));
        if (made && id)
            created.push_back({ restored.folder, Blob(static_cast<std::int32_t>(id->Value.bin.cb), id->Value.bin.lpb) });
        if (!good) {
            get_log() << u"create_sms failed\n";
            for (CreatedMessage const& undo : created) {
                SmsMessage message;
                message.entry_id = undo.entry_id;
                store.folder(undo.folder).delete_sms(message);
            }
            return false;
        }
    }
    return true;
}

} // namespace

bool ChatStore::restore_backup(std::u16string const& path)
{
    // Inside a running update the chats could not be brought in step, and a message they miss
    // would survive the restore.
    if (path.empty() || m_updating)
        return false;
    std::vector<RestoredMessage> messages;
    if (!read_backup_file(path, messages))
        return false;
    pump_messages();
    // Every folder is scanned again: a message that came while another left keeps a folder's
    // count, and a message the chats miss would survive the restore.
    for (int32_t folder = 0; folder < folder_count; ++folder)
        m_known_counts[static_cast<std::size_t>(folder)] = -1;
    update_chats(true, false);

    replace_sms_store();
    for (int32_t folder = 0; folder < folder_count; ++folder) {
        if (!m_sms_store->folder(folder).is_open()) {
            get_log() << u"restore_backup: no message store\n";
            return false;
        }
    }
    std::vector<CreatedMessage> created;
    if (!create_all(*m_sms_store, messages, created)) {
        for (CreatedMessage const& undo : created)
            m_known_counts[static_cast<std::size_t>(undo.folder)] = -1;
        return false;
    }

    // The chats hold exactly the old messages: no pump ran since the update.
    for (std::size_t c = m_chats.size(); c-- > 0;) {
        Chat* chat = m_chats[c].get();
        for (std::size_t m = chat->messages.size(); m-- > 0;) {
            delete_from_store(chat->messages[m]);
            chat->messages.erase(chat->messages.begin() + static_cast<std::ptrdiff_t>(m));
            notify_listeners(ChatEvent { chat_event_message_erased, static_cast<int32_t>(m), chat });
        }
        std::unique_ptr<Chat> gone = std::move(m_chats[c]);
        m_chats.erase(m_chats.begin() + static_cast<std::ptrdiff_t>(c));
        notify_listeners(ChatEvent { chat_event_removed, static_cast<int32_t>(c), nullptr });
    }
    for (CreatedMessage const& made : created)
        m_known_counts[static_cast<std::size_t>(made.folder)] = -1;
    // After the deletions, and at the end.
    pump_messages();
    pump_messages();
    return true;
}
