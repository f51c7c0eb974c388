// A chat store on a fresh phone, with the listener events it sent and helpers that change the
// SMS store behind its back.
#pragma once

#include "chat/sms/sms_store_fixture.h"

#include <chat/chats/chat_store.h>

#include <memory>
#include <string>
#include <vector>

namespace chat_test {

// Every event, with the chat's key at the time it came (empty for none).
struct SeenEvent {
    int32_t code;
    int32_t index;
    std::u16string key;

    bool operator==(SeenEvent const& other) const
    {
        return code == other.code && index == other.index && key == other.key;
    }
};
std::ostream& operator<<(std::ostream& out, SeenEvent const& event);

class EventLog : public DocumentListener {
public:
    void on_document_refresh(ChatEvent const& event) override;
    // The events since the last call.
    std::vector<SeenEvent> take();

private:
    std::vector<SeenEvent> m_events;
};

class ChatStoreTest : public sms_test::SmsStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the store (the previous one goes first) and registers the event log.
    ChatStore& open_store();
    void close_store();

    // An outgoing message in a folder, to these numbers, at `time_ms` since 1970.
    Blob store_sent(int32_t folder, std::vector<std::u16string> const& numbers, std::u16string const& body,
        std::int64_t time_ms);
    // The chats' keys, top first.
    std::vector<std::u16string> keys() const;
    Chat& chat(std::u16string const& key);
    // The DWORD Unread, -1 when missing.
    static int64_t unread_value();
    std::string cache_host_path() const;

    std::unique_ptr<ChatStore> store;
    EventLog events;
};

} // namespace chat_test
