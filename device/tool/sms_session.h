// The SMS store opened through the phone's MAPI, as its own Messages program opens it, for the
// verbs that act as that program from another process.
#pragma once

#include <device/mapi.h>
#include <device/mapi_control.h>

#include <memory>
#include <optional>
#include <string>

namespace device::tool {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template<typename T>
using Ref = std::unique_ptr<T, Releaser>;

struct BufferFreer {
    void operator()(void* buffer) const { MAPIFreeBuffer(buffer); }
};

// An entry id from the hex digits `device messages` prints; none for anything else.
std::optional<EntryIdBytes> entry_id_from_text(std::string const& text);

class SmsSession {
public:
    // MAPIInitialize, a logon and the store named "SMS"; ok() tells whether all went well.
    SmsSession();
    ~SmsSession();
    SmsSession(SmsSession const&) = delete;
    SmsSession& operator=(SmsSession const&) = delete;

    bool ok() const { return m_store != nullptr; }
    // The folder of the store ("inbox", "sent", "drafts", "outbox"); null when it cannot be opened.
    Ref<IMAPIFolder> folder(std::string const& name);
    // A message of the store, opened for writing; null when the store has none with that id.
    Ref<IMessage> message(EntryIdBytes const& entry_id);

private:
    bool m_initialized { false };
    Ref<IMAPISession> m_session;
    Ref<IMsgStore> m_store;
};

// After a verb changed the SMS inbox: says on standard error, as a warning, when the unread
// count could not be brought up to date with it (a damaged registry.db). The change stands.
void warn_unless_counted();

// The failure of a MAPI call as the tool reports it: "ACTION failed (0x80004005)" with what is
// wrong with messages.db where that is known.
int mapi_failure(std::string const& action, HRESULT result);

} // namespace device::tool
