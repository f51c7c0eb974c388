// Change notices from the chat store to the screens that show its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Chat;

constexpr int32_t chat_event_inserted = 1;        // a chat went to the top of the list; index 0
constexpr int32_t chat_event_name_changed = 2;    // name and label updated from the contacts
constexpr int32_t chat_event_removed = 3;         // a chat left the list; its former index
constexpr int32_t chat_event_message_added = 4;   // a message was appended; its index in the chat
constexpr int32_t chat_event_refresh_row = 5;     // one row to refresh
constexpr int32_t chat_event_message_erased = 6;  // a message left a chat; its former index

struct ChatEvent {
    int32_t code { 0 };
    int32_t index { 0 };
    Chat* chat { nullptr };
};

class DocumentListenerList;

// A screen showing chat data. It joins the store's list in its constructor and leaves it,
// every registration of it, when destroyed.
class DocumentListener {
public:
    virtual ~DocumentListener();
    virtual void on_document_refresh(ChatEvent const&) { }

protected:
    DocumentListener() = default;
    DocumentListener(DocumentListener const&) = delete;
    DocumentListener& operator=(DocumentListener const&) = delete;

private:
    friend class DocumentListenerList;
    DocumentListenerList* m_list { nullptr };
};

// The listeners in registration order. Listeners may join or leave, or be destroyed, while a
// notice goes round: one that left is not called again, one that joined gets the next notice.
class DocumentListenerList {
public:
    DocumentListenerList() = default;
    ~DocumentListenerList();
    DocumentListenerList(DocumentListenerList const&) = delete;
    DocumentListenerList& operator=(DocumentListenerList const&) = delete;

    // Appends the listener; a listener belongs to one list at a time.
    void add(DocumentListener& listener);
    // Removes every registration of the listener.
    void remove(DocumentListener& listener);
    void notify_listeners(ChatEvent const& event);

    size_t size() const;

private:
    void compact();

    // Entries of listeners that left during a walk are null until the walk ends.
    std::vector<DocumentListener*> m_listeners;
    int m_walks { 0 };
};
