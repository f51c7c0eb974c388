// A fresh phone with the diagnostic log on, for the tests of the program's SMS store. Every
// test ends with no MAPI object or buffer left alive.
#pragma once

#include <chat/sms/sms_store.h>

#include "support/test_device.h"

#include <device/mapi_control.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sms_test {

class SmsStoreTest : public test::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the log got since the last call, as ASCII ('?' for other units).
    std::string new_log();

    // An entry id of the device as the store hands it out.
    static Blob blob(device::EntryIdBytes const& bytes);
    static device::EntryIdBytes bytes(Blob const& blob);

    // An incoming SMS in the inbox; `time_ms` since 1970 (UTC).
    Blob deliver(std::u16string const& from, std::u16string const& text, std::int64_t time_ms = 1700000000000);
    // The SMS store's messages of a folder ("inbox", "sent", "drafts", "outbox").
    static std::vector<device::StoredSms> listed(std::string const& folder);

private:
    std::size_t m_log_seen { 0 };
};

MessageParty party(std::u16string name, std::u16string address);

} // namespace sms_test
