// A logged-on MAPI session on a fresh phone, with the SMS store and its folders open, and small
// helpers to make and read messages through the platform's own calls.
#pragma once

#include "support/test_device.h"

#include <device/mapi.h>
#include <device/mapi_control.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapi_test {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template<typename T>
using Ref = std::unique_ptr<T, Releaser>;

struct BufferFreer {
    void operator()(void* buffer) const { MAPIFreeBuffer(buffer); }
};
using Values = std::unique_ptr<SPropValue, BufferFreer>;

struct RowsFreer {
    void operator()(SRowSet* rows) const { FreeProws(rows); }
};
using Rows = std::unique_ptr<SRowSet, RowsFreer>;

using Bytes = std::vector<std::uint8_t>;

SPropValue text_value(ULONG tag, std::u16string const& text);
SPropValue long_value(ULONG tag, LONG value);

class MapiTest : public test::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs on anew (a second session of this process).
    Ref<IMAPISession> log_on();
    Ref<IMsgStore> open_sms_store(IMAPISession* session);
    // The store of the session's store table with this display name.
    Ref<IMsgStore> open_store(IMAPISession* session, std::u16string const& name);
    Ref<IMAPIFolder> open_folder(IMsgStore* store, ULONG tag);

    IMAPIFolder* inbox() { return m_inbox.get(); }
    IMAPIFolder* outbox() { return m_outbox.get(); }
    IMAPIFolder* sent() { return m_sent.get(); }
    IMsgStore* store() { return m_store.get(); }

    // A message made with CreateMessage and given these values.
    Ref<IMessage> create(IMAPIFolder* folder, std::vector<SPropValue> values);
    // Replaces the message's recipient list by one recipient (none for an empty address).
    static void set_recipient(IMessage* message, std::u16string const& name, std::u16string const& address);
    Ref<IMessage> open(Bytes const& entry_id, ULONG flags = 0);
    static Bytes entry_id_of(IMAPIProp* object);
    // The entry ids of a folder's contents table, read 100 rows at a time.
    static std::vector<Bytes> contents(IMAPIFolder* folder);
    static std::u16string text_of(IMAPIProp* object, ULONG tag);
    static LONG long_of(IMAPIProp* object, ULONG tag);

private:
    Ref<IMAPISession> m_session;
    Ref<IMsgStore> m_store;
    Ref<IMAPIFolder> m_inbox;
    Ref<IMAPIFolder> m_outbox;
    Ref<IMAPIFolder> m_sent;
};

// Entry id bytes as the tool prints them.
inline std::string hex(Bytes const& bytes) { return device::entry_id_text(bytes); }

} // namespace mapi_test
