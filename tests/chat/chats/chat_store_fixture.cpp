#include "chat_store_fixture.h"

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <chat/chats/chat_cache.h>

#include <device/com.h>
#include <device/com_control.h>

#include <filesystem>
#include <ostream>

namespace chat_test {

std::ostream& operator<<(std::ostream& out, SeenEvent const& event)
{
    out << "{" << event.code << ", " << event.index << ", ";
    for (char16_t unit : event.key)
        out << (unit < 0x80 ? static_cast<char>(unit) : '?');
    return out << "}";
}

void EventLog::on_document_refresh(ChatEvent const& event)
{
    m_events.push_back(SeenEvent { event.code, event.index, event.chat ? event.chat->key : std::u16string() });
}

std::vector<SeenEvent> EventLog::take() { return std::exchange(m_events, {}); }

void ChatStoreTest::SetUp()
{
    SmsStoreTest::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    std::filesystem::create_directories(device.host(expand_path(u"%app_path%")));
}

void ChatStoreTest::TearDown()
{
    close_store();
    EXPECT_EQ(device::com_live_objects(), 0u) << "a COM object was not released";
    EXPECT_EQ(device::heap_live_blocks(), 0u) << "a heap block was not freed";
    CoUninitialize();
    SmsStoreTest::TearDown();
}

ChatStore& ChatStoreTest::open_store()
{
    close_store();
    store = std::make_unique<ChatStore>();
    store->listeners().add(events);
    return *store;
}

void ChatStoreTest::close_store()
{
    store.reset();
    events.take();
}

Blob ChatStoreTest::store_sent(int32_t folder, std::vector<std::u16string> const& numbers, std::u16string const& body,
    std::int64_t time_ms)
{
    SmsStore sms;
    SmsMessage message;
    message.flags = message_flag_from_me | message_flag_read;
    for (auto const& number : numbers)
        message.recipients.push_back(sms_test::party(u"", number));
    message.body = body;
    message.time = unix_ms_to_filetime(time_ms);
    ComPtr<IMessage> created;
    EXPECT_TRUE(sms.folder(folder).create_sms(message, created));
    HRESULT result = S_OK;
    auto id = get_prop(created.get(), PR_ENTRYID, result);
    if (!id)
        return Blob();
    return Blob(static_cast<std::int32_t>(id->Value.bin.cb), id->Value.bin.lpb);
}

std::vector<std::u16string> ChatStoreTest::keys() const
{
    std::vector<std::u16string> list;
    for (auto const& chat : store->chats())
        list.push_back(chat->key);
    return list;
}

Chat& ChatStoreTest::chat(std::u16string const& key)
{
    auto found = store->find_chat_by_key(key);
    if (found == store->chats().end())
        throw std::runtime_error("no such chat");
    return **found;
}

int64_t ChatStoreTest::unread_value()
{
    DWORD value = 0;
    if (!reg_get_dword(chat_store_settings_key, u"Unread", value))
        return -1;
    return value;
}

std::string ChatStoreTest::cache_host_path() const { return device.host(expand_path(cache_file_path)); }

} // namespace chat_test
