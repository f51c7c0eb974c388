// The one chat store: the chats kept in step with the SMS store, the phone index matched with the
// contacts, the settings that change how messages are handled, and the screens listening to
// changes. Made by the application's controller, used and destroyed on the main thread.
#pragma once

#include <chat/chats/chat.h>
#include <chat/chats/chat_event.h>
#include <chat/chats/store_retry.h>
#include <chat/contacts/contact.h>
#include <chat/contacts/contact_store.h>
#include <chat/contacts/phone_index.h>
#include <chat/sms/sms_store.h>

#include <toolkit/rich/smiley_set.h>

#include <foundation/platform/singleton.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "HKEY_CURRENT_USER\Software\Quor\Parvela", the program's settings.
extern char16_t const chat_store_settings_key[];
// The new-SMS notification's name.
extern char16_t const new_sms_notification_name[];

class ChatStore : public Singleton<ChatStore>, public virtual ContactListener {
public:
    // Logs on to the SMS store and the contacts, writes the messaging settings the program needs,
    // registers the new-SMS notification, reads the settings and the chat cache. No event is sent.
    ChatStore();
    // Stops the notification and removes SMSNoSentMsg when alerts are off; saves nothing.
    ~ChatStore() override;

    // The start-up load: the chats brought in step with the store (pumping the window's messages,
    // no events), then the contacts, whose session is then attached to the window host.
    void load_all();

    // Brings the chats in step with the SMS store; true when a new message went into a chat.
    // With notify the listeners get every change; with pump the window's queue is served between
    // steps. A call made from inside a running one does nothing and gives false.
    bool update_chats(bool notify, bool pump);
    // Reads the message's contents when it has none yet; false when it cannot be read.
    bool ensure_loaded(ChatMessage& message);
    // The message's contents for one look: its own when loaded, else read into scratch and not
    // kept in the chat; null when they cannot be read.
    MessageContents const* contents_for_reading(ChatMessage const& message, MessageContents& scratch);
    // Deletes the message from its store folder, which is then scanned again at the next update.
    // The caller erases it from its chat.
    bool delete_from_store(ChatMessage const& message);
    // The sum of the chats' unread counts, to `Unread`.
    void store_unread_count();

    void save_cache();
    bool load_cache();

    // The backup file (backup_file.h). Writes every chat to the last backup location and gives
    // the file's path, or empty when it could not be written (the old backup then stays).
    std::u16string export_backup();
    // The existing backup file, searched from the last location to the first, or empty.
    std::u16string find_backup();
    // Replaces every stored message by those of the file; false, with nothing changed, when the
    // file is refused or a message cannot be created. Nothing happens for an empty path.
    bool restore_backup(std::u16string const& path);

    // Listeners: the screens showing chat data.
    DocumentListenerList& listeners() { return m_listeners; }
    void notify_listeners(ChatEvent const& event) { m_listeners.notify_listeners(event); }

    ChatList& chats() { return m_chats; }
    ChatList::iterator find_chat_by_key(std::u16string const& key) { return ::find_chat_by_key(m_chats, key); }

    // Replaced by the chat screen before it sends.
    SmsStore& sms_store() { return *m_sms_store; }
    void replace_sms_store() { m_sms_store = std::make_unique<SmsStore>(); }
    // -1 forces a rescan of that folder (and a new SmsStore) at the next update. While the store
    // fails to count a folder, a new one is made only when the retry's wait is over.
    int32_t known_count(int32_t folder) const { return m_known_counts.at(static_cast<std::size_t>(folder)); }
    void set_known_count(int32_t folder, int32_t count) { m_known_counts.at(static_cast<std::size_t>(folder)) = count; }

    // The newest unread inbox message of the last update that found one while alerts were on;
    // the controller takes it.
    std::unique_ptr<ChatMessage> take_pending_alert() { return std::move(m_pending_alert); }
    ChatMessage const* pending_alert() const { return m_pending_alert.get(); }

    bool alerts() const { return m_alerts; }
    void set_alerts(bool on) { m_alerts = on; }
    int32_t name_order() const { return m_name_order; }
    void set_name_order(int32_t order) { m_name_order = order; }

    std::u16string& forward_text() { return m_forward_text; }
    std::u16string& insert_text() { return m_insert_text; }

    ContactStore& contacts() { return *m_contacts; }
    // For the rich text of the message rows.
    SmileySet& smileys() { return *m_smileys; }

    // The phone index (contacts and chats).
    PhoneIndex& phone_index() { return m_phones; }
    std::u16string const& phone_filter() const { return m_phones.filter(); }
    std::u16string contact_display_name(Contact const& contact) const;
    bool index_contact_phones(Contact const& contact);
    void add_phone_entry(ContactPhone const& entry) { m_phones.add_phone_entry(entry); }
    void match_chats_to_contacts();
    // Every contact into the index, then the chats matched with it.
    void load_contacts();
    // The index emptied and the contacts loaded again (after a change of the name order); the
    // open chat's recipients stay.
    void reload_contacts();
    void sort_phone_index(bool filtered) { m_phones.sort_phone_index(filtered); }
    void set_phone_filter(std::u16string const& key) { m_phones.set_phone_filter(key); }
    std::size_t find_or_add_phone(ContactPhone const& entry) { return m_phones.find_or_add_phone(entry); }
    PhoneList matched_phones() const { return m_phones.matched_phones(); }

    void on_contact_added(ContactStore& store, Contact const& contact) override;
    void on_contact_changed(ContactStore& store, int32_t oid) override;
    void on_contact_removed(ContactStore& store, int32_t oid) override;

private:
    void pump_messages();
    // The stored message into contents with its display texts; false when it cannot be read.
    bool read_contents(Blob const& entry_id, MessageContents& contents);
    enum class FolderScan { unchanged, scanned, uncounted };
    // Rescans one folder when its row count changed: erases from the chats what left it and
    // collects, sorted, the ids that are in no chat.
    FolderScan scan_folder(int32_t folder, bool notify_on, std::vector<Blob>& id_pul);
    void notify(bool on, ChatEvent const& event);
    // Whether a notice comes from this store's own contacts.
    bool is_own(ContactStore const& store) const { return &store == m_contacts.get(); }

    DocumentListenerList m_listeners;
    std::unique_ptr<SmsStore> m_sms_store;
    ChatList m_chats;
    std::array<int32_t, folder_count> m_known_counts { { -1, -1, -1, -1 } };
    StoreRetry m_store_retry;
    std::unique_ptr<ChatMessage> m_pending_alert;
    bool m_alerts { true };
    std::u16string m_forward_text;
    std::u16string m_insert_text;
    std::unique_ptr<SmileySet> m_smileys;
    std::unique_ptr<ContactStore> m_contacts;
    PhoneIndex m_phones;
    int32_t m_name_order { 1 };
    bool m_updating { false };
};
