// The program's only way to the messages: the phone's MAPI session, its SMS store and the
// store's folders. Every failure is logged and shows in the result; nothing is shown to the user.
// Main thread only.
#pragma once

#include <chat/sms/sms_com_ptr.h>
#include <chat/sms/sms_mapi_buffer.h>
#include <chat/sms/sms_message.h>
#include <chat/sms/sms_props.h>

#include <device/mapi.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The log-on and the message store whose display name contains "SMS".
class MapiSession {
public:
    MapiSession();
    ~MapiSession();
    MapiSession(MapiSession const&) = delete;
    MapiSession& operator=(MapiSession const&) = delete;

    // Opens the folder whose entry id is the store's property `tag` into `folder`. Without a
    // store nothing happens; a failure leaves `folder` as it was.
    void open_folder(ULONG tag, ComPtr<IMAPIFolder>& folder) const;
    // The message with this entry id, or none.
    ComPtr<IMessage> open_message(Blob const& entry_id) const;

    bool has_store() const { return static_cast<bool>(m_store); }

private:
    bool m_initialized { false };
    ComPtr<IMAPISession> m_session;
    ComPtr<IMsgStore> m_store;
};

// One folder of the SMS store. A folder that was never opened gives 0 rows, empty ids and false.
class MapiFolder {
public:
    // Rows of the contents table; -1 when they cannot be counted (also for a folder never opened),
    // which is not an empty folder. A count that differs from the last one read
    // drops the window of ids, which the change has made stale.
    std::int32_t get_length();
    // The entry id of a row, read through a window of up to 1000 rows; empty on failure. Reading
    // on past a window continues the table it came from.
    Blob get_id(std::int32_t index);
    bool delete_sms(SmsMessage const& message);
    bool delete_sms(ChatMessage const& message);
    // Creates the message here; the caller owns `created`. A failure leaves no message behind.
    bool create_sms(SmsMessage const& message, ComPtr<IMessage>& created);
    // create_sms without keeping the new message.
    bool save_sms(SmsMessage const& message);
    // Creates an unsent message to the recipients and submits it for sending.
    bool send_sms(std::vector<MessageParty> const& recipients, std::u16string const& body);

    ComPtr<IMAPIFolder>& folder() { return m_folder; }
    bool is_open() const { return static_cast<bool>(m_folder); }

private:
    bool delete_entry(Blob const& entry_id);
    // Deletes a message that could not be made whole, so that it is never sent or shown.
    void discard(IMessage* message);
    void drop_window();
    // Reads the window of rows that begins at index; false, with no window, on failure.
    bool read_window(std::int32_t index);

    ComPtr<IMAPIFolder> m_folder;
    // The table the window came from, kept so that the next window continues it, and the
    // window's ids (views onto one block) from its first row on; a row without an id is missing.
    ComPtr<IMAPITable> m_table;
    std::vector<Blob> m_ids;
    std::vector<bool> m_missing;
    std::int32_t m_first_row { 0 };
    std::int32_t m_last_length { -1 };
};

// The SmsStore's folders are those of the chats (folder_inbox to folder_outbox), then the top of
// the message tree, which is opened and never used.
constexpr int sms_folder_root = 4;
constexpr int sms_folder_total = 5;

class SmsStore {
public:
    // Logs on and opens the five folders; whatever fails stays empty.
    SmsStore();
    ~SmsStore();
    SmsStore(SmsStore const&) = delete;
    SmsStore& operator=(SmsStore const&) = delete;

    // Fills the message from the store. On a failure the fields read before it keep their values,
    // except the sender and the recipients, which are emptied: the message is not loaded
    // (is_loaded), so it is read again later.
    bool read_sms(Blob const& entry_id, SmsMessage& message);
    bool set_sms_read(Blob const& entry_id, bool read);
    // send_sms on the outbox.
    bool send(std::vector<MessageParty> const& recipients, std::u16string const& body);

    // folder_inbox, folder_sent, folder_drafts, folder_outbox or sms_folder_root; any other index
    // gives a folder that was never opened.
    MapiFolder& folder(int index)
    {
        if (index < 0 || index >= sms_folder_total)
            return m_no_folder;
        return *m_folders[static_cast<std::size_t>(index)];
    }

private:
    std::unique_ptr<MapiSession> m_session;
    std::array<std::unique_ptr<MapiFolder>, sms_folder_total> m_folders;
    MapiFolder m_no_folder;
};
