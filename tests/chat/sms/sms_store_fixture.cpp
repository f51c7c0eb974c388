/*
 * Prepares a simulated phone whose log the tests read back, and turns device records into the
 * types the store uses. SetUp has to switch logging on before new_log is of use. The delivery and
 * listing helpers go straight to the device, which gives tests a view independent of the store.
 */
#include "sms_store_fixture.h"

#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <fstream>
#include <iterator>

namespace sms_test {

void SmsStoreTest::SetUp()
{
    device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
    // The log writer outlives the device roots: seen off here first, switching it on opens this
    // root's log file.
    get_log();
    ASSERT_TRUE(reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 1));
    get_log();
}

// Runs after the test body's locals are gone, so a store declared there has already been
// destroyed.
void SmsStoreTest::TearDown()
{
    EXPECT_EQ(device::mapi_live_objects(), 0u) << "a MAPI object was not released";
    EXPECT_EQ(device::mapi_live_buffers(), 0u) << "a MAPI buffer was not freed";
}

std::string SmsStoreTest::new_log()
{
    std::ifstream file(device.host(u"\\Temp\\" + expand_path(u"%app_name%.txt")), std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string text;
    // Skips the first two bytes and joins each pair low byte first: 0x41 0x00 gives 'A'. An odd
    // last byte is dropped.
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1]) << 8;
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    // The min keeps substr from throwing if the text is shorter than at the last call.
    std::string fresh = text.substr(std::min(m_log_seen, text.size()));
    m_log_seen = text.size();
    return fresh;
}

Blob SmsStoreTest::blob(device::EntryIdBytes const& bytes)
{
    return Blob(static_cast<std::int32_t>(bytes.size()), bytes.data());
}

device::EntryIdBytes SmsStoreTest::bytes(Blob const& blob)
{
    return device::EntryIdBytes(blob.data(), blob.data() + blob.length());
}

Blob SmsStoreTest::deliver(std::u16string const& from, std::u16string const& text, std::int64_t time_ms)
{
    auto id = device::deliver_sms(from, u"", text, time_ms);
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(id.empty());
    return blob(id);
}

std::vector<device::StoredSms> SmsStoreTest::listed(std::string const& folder)
{
    auto list = device::list_sms(folder);
    EXPECT_TRUE(list.has_value());
    return list ? *list : std::vector<device::StoredSms> {};
}

MessageParty party(std::u16string name, std::u16string address) { return MessageParty { std::move(name), std::move(address) }; }

} // namespace sms_test
