// The chat store against the phone's own programs in other processes: the `device` tool delivers,
// edits contacts and changes the registry while the store runs here.
#include "chat_store_fixture.h"

#include <chat/chats/chat_cache.h>

#include <toolkit/shell/application.h>

#include <foundation/registry/registry.h>

#include <device/control.h>
#include <device/mapi_control.h>

#include <chrono>
#include <thread>

using namespace chat_test;

namespace {

// launched.log writes each backslash of the program's path twice.
constexpr char started_line[] = "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n";
char16_t const unread_count_key[] = u"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread";

class EndToEndTest : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        application = std::make_unique<Application>(u"Parvela");
        open_store();
        store->load_all();
        events.take();
    }
    void TearDown() override
    {
        close_store();
        application.reset();
        ChatStoreTest::TearDown();
    }

    void tool(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        ASSERT_EQ(test::run_tool(device.root(), args, out), 0) << args.front();
    }

    // Pumps the window's messages until the condition holds, for at most five seconds.
    template<typename Condition>
    bool pump_until(Condition condition)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            application->pump_messages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::unique_ptr<Application> application;
};

TEST_F(EndToEndTest, ADeliveredSmsReachesTheChatsTheRegistryAndTheCache)
{
    tool({ "deliver", "--from", "+79120000001", "--name", "Anna", "--text", "Hello" });
    EXPECT_TRUE(store->update_chats(true, false)) << "a fresh store scans every folder";
    std::vector<SeenEvent> expected = { { 4, 0, u"9120000001" }, { 1, 0, u"" } };
    EXPECT_EQ(events.take(), expected);
    EXPECT_EQ(unread_value(), 1);
    ChatList cached;
    ASSERT_TRUE(load_cache(cached));
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0]->name, u"Anna");

    tool({ "deliver", "--from", "+79120000002", "--text", "Second" });
    tool({ "deliver", "--from", "89120000001", "--text", "Again" });
    // The controller's poll after the new-message notice: the inbox is counted again.
    store->set_known_count(folder_inbox, -1);
    EXPECT_TRUE(store->update_chats(true, false));
    expected = { { 4, 0, u"9120000002" }, { 3, 0, u"" }, { 4, 1, u"9120000001" }, { 1, 0, u"" }, { 1, 0, u"" } };
    EXPECT_EQ(events.take(), expected);
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000001", u"9120000002" }));
    EXPECT_EQ(unread_value(), 3);
    ASSERT_NE(store->pending_alert(), nullptr);
    EXPECT_EQ(store->pending_alert()->contents().body, u"Again");
    cached.clear();
    ASSERT_TRUE(load_cache(cached));
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]->messages.size(), 2u);
}

TEST_F(EndToEndTest, AMessageDeletedOrMovedByAnotherProcessLeavesItsChatOrMovesWithIt)
{
    tool({ "deliver", "--from", "+79120000001", "--text", "first" });
    tool({ "deliver", "--from", "+79120000001", "--text", "second" });
    tool({ "deliver", "--from", "+79120000002", "--text", "other" });
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    Chat& chat_one = chat(u"9120000001");
    ASSERT_EQ(chat_one.messages.size(), 2u);
    std::string const first = device::entry_id_text(sms_test::SmsStoreTest::bytes(chat_one.messages[0].entry_id));
    std::string const second = device::entry_id_text(sms_test::SmsStoreTest::bytes(chat_one.messages[1].entry_id));

    tool({ "delete", first });
    // The poll sees the inbox's row count change.
    EXPECT_FALSE(store->update_chats(true, false)) << "only an erase";
    std::vector<SeenEvent> expected = { { 6, 0, u"9120000001" } };
    EXPECT_EQ(events.take(), expected);
    ASSERT_EQ(chat_one.messages.size(), 1u);

    tool({ "move", second, "drafts" });
    EXPECT_TRUE(store->update_chats(true, false));
    expected = { { 6, 0, u"9120000001" }, { 3, 1, u"" }, { 4, 0, u"9120000001" }, { 1, 0, u"" } };
    EXPECT_EQ(events.take(), expected);
    ASSERT_EQ(chat_one.messages.size(), 1u);
    EXPECT_EQ(chat_one.messages[0].folder, folder_drafts);
    EXPECT_EQ(chat_one.messages[0].contents().body, u"second");
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000001", u"9120000002" }));
    ChatList cached;
    ASSERT_TRUE(load_cache(cached));
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0]->messages.at(0).folder, folder_drafts);
}

TEST_F(EndToEndTest, TheNotificationStartsTheProgramWhenTheCountBecomesNonZeroOnly)
{
    EXPECT_EQ(device::launched_log(), "");
    std::string delivered;
    tool({ "deliver", "--from", "+79120000001", "--text", "one" }, &delivered);
    EXPECT_EQ(device::launched_log(), started_line);
    // The same count written again, then 0 (the message read first, so that 0 is no stale count
    // that the next opening of the store would put right): nothing starts.
    tool({ "reg", "set", "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread", "Count", "--dword", "1" });
    tool({ "read", delivered.substr(10, delivered.size() - 11) });
    tool({ "reg", "set", "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread", "Count", "--dword", "0" });
    EXPECT_EQ(device::launched_log(), started_line);
    tool({ "deliver", "--from", "+79120000001", "--text", "two" });
    EXPECT_EQ(device::launched_log(), std::string(started_line) + started_line);
    DWORD count = 0;
    ASSERT_TRUE(reg_get_dword(unread_count_key, u"Count", count));
    EXPECT_NE(count, 0u);
}

TEST_F(EndToEndTest, AContactChangedByAnotherProcessRenamesItsChat)
{
    tool({ "deliver", "--from", "+79120000001", "--text", "Hello" });
    ASSERT_TRUE(store->update_chats(true, false));
    std::string out;
    tool({ "contacts", "add", "--first", "Anna", "--mobile", "+7 912 000 00 01" }, &out);
    ASSERT_TRUE(pump_until([&] { return chat(u"9120000001").name == u"Anna"; })) << out;
    events.take();
    std::string const oid = out.substr(0, out.find_first_of(" \n"));
    tool({ "contacts", "change", oid, "--first", "Anna-Maria" });
    ASSERT_TRUE(pump_until([&] { return chat(u"9120000001").name == u"Anna-Maria"; }));
    std::vector<SeenEvent> const expected = { { 2, 0, u"9120000001" } };
    EXPECT_EQ(events.take(), expected);
    EXPECT_NE(new_log().find("PIM_ITEM_CHANGED_LOCAL = "), std::string::npos);
}

} // namespace
