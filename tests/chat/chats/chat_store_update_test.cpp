#include "chat_store_fixture.h"

#include <chat/chats/chat_cache.h>

#include <toolkit/shell/application.h>

#include <foundation/registry/registry.h>

#include <device/control.h>
#include <device/mapi_control.h>
#include <device/time.h>

#include <filesystem>

using namespace chat_test;

namespace {

constexpr std::int64_t t0 = 1700000000000;
constexpr std::int64_t minute = 60000;

class UpdateTest : public ChatStoreTest { };

TEST_F(UpdateTest, FirstRunBuildsTheChatsNewestFirstWithTheirEventsUnreadAndCache)
{
    deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000002", u"two", t0 + minute);
    store_sent(folder_sent, { u"+79120000001" }, u"reply", t0 + 2 * minute);
    deliver(u"+79120000003", u"three", t0 + 3 * minute);
    open_store();
    EXPECT_FALSE(std::filesystem::exists(cache_host_path()));

    EXPECT_TRUE(store->update_chats(true, false));
    // Oldest first into new chats, then each chat at the top, the last one sorted first.
    std::vector<SeenEvent> const expected = {
        { 4, 0, u"9120000001" }, { 4, 0, u"9120000002" }, { 4, 1, u"9120000001" }, { 4, 0, u"9120000003" },
        { 1, 0, u"" }, { 1, 0, u"" }, { 1, 0, u"" },
    };
    EXPECT_EQ(events.take(), expected);
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000003", u"9120000001", u"9120000002" }));
    Chat& first = chat(u"9120000001");
    ASSERT_EQ(first.messages.size(), 2u);
    EXPECT_EQ(first.messages[0].contents().body, u"one");
    EXPECT_EQ(first.messages[1].folder, folder_sent);
    EXPECT_FALSE(first.messages[0].contents().time_text.empty());
    EXPECT_FALSE(first.messages[0].contents().date_text.empty());
    EXPECT_EQ(first.unread, 1);
    EXPECT_EQ(unread_value(), 3);
    ASSERT_NE(store->pending_alert(), nullptr);
    EXPECT_EQ(store->pending_alert()->contents().body, u"three");

    ChatList cached;
    ASSERT_TRUE(load_cache(cached));
    ASSERT_EQ(cached.size(), 3u);
    EXPECT_EQ(cached[1]->key, u"9120000001");
    ASSERT_EQ(cached[1]->messages.size(), 2u);
    EXPECT_EQ(cached[1]->messages[1].entry_id, first.messages[1].entry_id);
    EXPECT_EQ(cached[1]->unread, 1);
}

TEST_F(UpdateTest, APollWithoutChangesReadsOnlyTheRowCounts)
{
    deliver(u"+79120000001", u"one", t0);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    new_log();
    device::reset_call_counts();
    // The log line carries the scan's whole seconds: the clock stands still, however slow the run.
    EXPECT_FALSE(store->update_chats(true, false));
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(device::call_count("IMAPITable::GetRowCount"), 4u);
    EXPECT_EQ(device::call_count("IMAPITable::QueryRows"), 0u);
    EXPECT_EQ(device::call_count("IMsgStore::OpenEntry"), 0u);
    EXPECT_EQ(new_log(), "update_chats\n scan folders time:0 id_pul_size:0\n");
}

TEST_F(UpdateTest, ANewMessageTakesItsChatFromThirdPlaceToTheTop)
{
    deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000002", u"two", t0 + minute);
    deliver(u"+79120000003", u"three", t0 + 2 * minute);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    ASSERT_EQ(keys().back(), u"9120000001");
    events.take();
    auto const cache_before = std::filesystem::last_write_time(cache_host_path());

    deliver(u"89120000001", u"again", t0 + 3 * minute);
    store->set_known_count(folder_inbox, -1);
    EXPECT_TRUE(store->update_chats(true, false));
    std::vector<SeenEvent> const expected = { { 3, 2, u"" }, { 4, 1, u"9120000001" }, { 1, 0, u"" } };
    EXPECT_EQ(events.take(), expected);
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000001", u"9120000003", u"9120000002" }));
    EXPECT_EQ(chat(u"9120000001").unread, 2);
    // The chat keeps its own number; the new message only joins it.
    EXPECT_EQ(chat(u"9120000001").number, u"+79120000001");
    EXPECT_EQ(unread_value(), 4);
    EXPECT_NE(std::filesystem::last_write_time(cache_host_path()), cache_before);
    ASSERT_NE(store->pending_alert(), nullptr);
    EXPECT_EQ(store->pending_alert()->contents().body, u"again");
    EXPECT_NE(store->take_pending_alert(), nullptr);
    EXPECT_EQ(store->pending_alert(), nullptr);
}

TEST_F(UpdateTest, AMessageToThreeLandsInEachChatWithOneEntryId)
{
    Blob const id = store_sent(folder_sent, { u"+79120000001", u"+79120000002", u"+79120000003" }, u"all", t0);
    open_store();
    EXPECT_TRUE(store->update_chats(false, false));
    ASSERT_EQ(store->chats().size(), 3u);
    for (auto const& listed : store->chats()) {
        ASSERT_EQ(listed->messages.size(), 1u);
        EXPECT_EQ(listed->messages[0].entry_id, id);
        EXPECT_EQ(message_peer(listed->messages[0]).address, u"+7" + listed->key);
    }
    EXPECT_EQ(unread_value(), 0);
    EXPECT_NE(new_log().find(" recipients:3\n"), std::string::npos);
}

TEST_F(UpdateTest, AMessageToTwoNumbersOfOnePersonIsCachedAndReadBack)
{
    Blob const id = store_sent(folder_sent, { u"+79120000001", u"8 912 000-00-01" }, u"hi", t0);
    open_store();
    ASSERT_TRUE(store->update_chats(false, false));
    ASSERT_EQ(keys(), (std::vector<std::u16string> { u"9120000001" }));
    ASSERT_EQ(chat(u"9120000001").messages.size(), 2u);
    new_log();
    open_store();
    EXPECT_NE(new_log().find("load_cache success:1 chats"), std::string::npos);
    ASSERT_EQ(chat(u"9120000001").messages.size(), 2u);
    EXPECT_EQ(chat(u"9120000001").messages[1].entry_id, id);
}

TEST_F(UpdateTest, ReportsNamelessSendersAndAlertsFollowTheirRules)
{
    deliver(u"+79120000001", u"hello", t0);
    // A delivery report goes to the number in its text, a service's message to its name.
    ASSERT_TRUE(reg_set_dword(u"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSDeliveryNotify", 1));
    store_sent(folder_outbox, { u"+79120000001" }, u"sent", t0 + minute);
    SmsStore sms;
    ASSERT_TRUE(sms.send({ sms_test::party(u"", u"+79120000001") }, u"asked for a report"));
    auto const sent = device::run_transport(true);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(sent->reports.size(), 1u);
    ASSERT_FALSE(device::deliver_sms(u"Operator", u"Operator", u"Your balance", t0 + 2 * minute).empty());
    // No digits and no name: no key, so in no chat.
    ASSERT_FALSE(device::deliver_sms(u"", u"", u"from nowhere", t0 + 3 * minute).empty());
    ASSERT_TRUE(reg_set_dword(chat_store_settings_key, u"Alerts", 0));
    open_store();
    EXPECT_FALSE(store->alerts());
    EXPECT_TRUE(store->update_chats(false, false));
    // The report was made now, after every other message.
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000001", u"Operator" }));
    EXPECT_EQ(chat(u"Operator").messages.size(), 1u);
    EXPECT_EQ(chat(u"Operator").unread, 1);
    Chat const& reported = chat(u"9120000001");
    ASSERT_EQ(reported.messages.size(), 4u);
    EXPECT_EQ(reported.messages.back().contents().report_kind, report_delivery);
    EXPECT_EQ(unread_value(), 3);
    EXPECT_EQ(store->pending_alert(), nullptr) << "alerts are off";
}

TEST_F(UpdateTest, OnlyErasingReportsNoChangeAndWritesNothing)
{
    Blob const first = deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000001", u"two", t0 + minute);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    ASSERT_TRUE(reg_set_dword(chat_store_settings_key, u"Unread", 77));
    auto const cache_before = std::filesystem::last_write_time(cache_host_path());

    ChatMessage doomed(first, folder_inbox);
    ASSERT_TRUE(store->delete_from_store(doomed));
    EXPECT_FALSE(store->update_chats(true, false));
    std::vector<SeenEvent> const expected = { { 6, 0, u"9120000001" } };
    EXPECT_EQ(events.take(), expected);
    EXPECT_EQ(chat(u"9120000001").messages.size(), 1u);
    EXPECT_EQ(chat(u"9120000001").unread, 2) << "an erase leaves the unread count";
    EXPECT_EQ(unread_value(), 77);
    EXPECT_EQ(std::filesystem::last_write_time(cache_host_path()), cache_before);
}

TEST_F(UpdateTest, AMessageMovedToSentItemsIsErasedAndAppendedAgain)
{
    deliver(u"+79120000001", u"question", t0);
    open_store();
    ASSERT_TRUE(store->sms_store().send({ sms_test::party(u"", u"+79120000001") }, u"answer"));
    ASSERT_TRUE(store->update_chats(true, false));
    Chat& chat_one = chat(u"9120000001");
    ASSERT_EQ(chat_one.messages.size(), 2u);
    EXPECT_EQ(chat_one.messages[1].folder, folder_outbox);
    Blob const id = chat_one.messages[1].entry_id;
    events.take();

    ASSERT_TRUE(device::run_transport(false).has_value());
    EXPECT_TRUE(store->update_chats(true, false));
    std::vector<SeenEvent> const expected = { { 6, 1, u"9120000001" }, { 3, 0, u"" }, { 4, 1, u"9120000001" },
        { 1, 0, u"" } };
    EXPECT_EQ(events.take(), expected);
    ASSERT_EQ(chat_one.messages.size(), 2u);
    EXPECT_EQ(chat_one.messages[1].folder, folder_sent);
    EXPECT_EQ(chat_one.messages[1].entry_id, id);
}

TEST_F(UpdateTest, SeveralUnreadInOneRunAlertTheNewest)
{
    deliver(u"+79120000002", u"newest", t0 + 5 * minute);
    deliver(u"+79120000001", u"older", t0);
    deliver(u"+79120000003", u"middle", t0 + minute);
    open_store();
    ASSERT_TRUE(store->update_chats(false, false));
    ASSERT_NE(store->pending_alert(), nullptr);
    EXPECT_EQ(store->pending_alert()->contents().body, u"newest");
    // The next run starts without one.
    EXPECT_FALSE(store->update_chats(false, false));
    EXPECT_EQ(store->pending_alert(), nullptr);
}

// Faults of the store in the middle of a run: what could not be seen is not taken as gone.
TEST_F(UpdateTest, AFolderWhoseRowsCannotBeCountedKeepsItsMessages)
{
    Blob const first = deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000001", u"two", t0 + minute);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    new_log();
    for (char const* call : { "IMAPITable::GetRowCount", "IMAPIFolder::GetContentsTable" }) {
        device::fail(call, 1);
        EXPECT_FALSE(store->update_chats(true, false)) << call;
        EXPECT_TRUE(events.take().empty()) << call;
        EXPECT_EQ(chat(u"9120000001").messages.size(), 2u) << call;
        EXPECT_EQ(store->known_count(folder_inbox), 2) << call;
        EXPECT_NE(new_log().find(" folders:0 row count unknown, skipped\n"), std::string::npos) << call;
    }
    // Once it can be counted again, a message really gone is erased.
    SmsStore sms;
    ASSERT_TRUE(sms.folder(folder_inbox).delete_sms(ChatMessage(first, folder_inbox)));
    EXPECT_FALSE(store->update_chats(true, false));
    EXPECT_EQ(chat(u"9120000001").messages.size(), 1u);
    EXPECT_EQ(unread_value(), 2);
}

// Polls once a second on the test clock (frozen near the tick count's wrap) while the store
// cannot count its rows: a new session is tried 1 s after the first failure, the wait doubling
// to 60 s, and the messages stay.
class StoreRetryTest : public UpdateTest {
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        device::freeze_tick_count(true);
        device::set_tick_offset(0);
        m_offset = 0u - GetTickCount() - 30000u;
        device::set_tick_offset(m_offset);
    }
    void TearDown() override
    {
        device::set_tick_offset(0);
        device::freeze_tick_count(false);
        UpdateTest::TearDown();
    }
    // One poll a second for `seconds`; the seconds (counted from the first poll of this call)
    // at which a poll logged on to MAPI.
    std::vector<int> poll(int seconds)
    {
        std::vector<int> logons;
        for (int second = 0; second < seconds; ++second) {
            device::reset_call_counts();
            store->update_chats(true, false);
            if (device::call_count("MAPILogonEx") > 0)
                logons.push_back(second);
            EXPECT_LE(device::call_count("MAPILogonEx"), 1u);
            m_offset += 1000;
            device::set_tick_offset(m_offset);
        }
        return logons;
    }

private:
    std::uint32_t m_offset { 0 };
};

TEST_F(StoreRetryTest, ALastingCountFailureOnAFreshStoreLogsOnWithBackOff)
{
    deliver(u"+79120000001", u"one", t0);
    open_store();
    device::fail("IMAPITable::GetRowCount");
    std::vector<int> const expected = { 0, 1, 3, 7, 15, 31, 63, 123, 183 };
    EXPECT_EQ(poll(200), expected);
    EXPECT_TRUE(store->chats().empty());
    // Once it counts again, the session of the last try reads the store and is kept.
    device::clear_failures();
    EXPECT_TRUE(poll(60).empty());
    ASSERT_EQ(keys(), (std::vector<std::u16string> { u"9120000001" }));
}

TEST_F(StoreRetryTest, ASessionThatBreaksAfterTheCountsIsReplacedWithBackOff)
{
    deliver(u"+79120000001", u"one", t0);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    device::fail("IMAPIFolder::GetContentsTable");
    // The first failing poll keeps the session; the next ones replace it 1, 2, 4 and 8 s later.
    EXPECT_EQ(poll(20), (std::vector<int> { 1, 3, 7, 15 }));
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(chat(u"9120000001").messages.size(), 1u);
    deliver(u"+79120000002", u"two", t0 + minute);
    device::clear_failures();
    // The session of the last try counts again: it is kept and reads what came meanwhile.
    EXPECT_TRUE(poll(20).empty());
    EXPECT_EQ(keys(), (std::vector<std::u16string> { u"9120000002", u"9120000001" }));
    // A folder set to -1 (a message deleted, a new one signalled) gets a new store at once again.
    store->set_known_count(folder_inbox, -1);
    EXPECT_EQ(poll(1), (std::vector<int> { 0 }));
}

TEST_F(UpdateTest, ARescanWithUnreadableIdsErasesNothingButAddsWhatItSaw)
{
    Blob const first = deliver(u"+79120000001", u"one", t0);
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    events.take();
    SmsStore sms;
    ASSERT_TRUE(sms.folder(folder_inbox).delete_sms(ChatMessage(first, folder_inbox)));
    deliver(u"+79120000002", u"two", t0 + minute);
    deliver(u"+79120000003", u"three", t0 + 2 * minute);
    new_log();
    // The entry id of one row of the new window is missing.
    device::fail("IMAPITable::PR_ENTRYID", 1);
    EXPECT_TRUE(store->update_chats(true, false));
    std::string const log = new_log();
    EXPECT_NE(log.find(" folders:0 len:2 final len:1\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" folders:0 some ids unread, nothing erased\n"), std::string::npos) << log;
    EXPECT_EQ(chat(u"9120000001").messages.size(), 1u);
    EXPECT_EQ(store->chats().size(), 2u);
    events.take();

    // The next run sees the whole folder again.
    EXPECT_TRUE(store->update_chats(true, false));
    EXPECT_EQ(store->chats().size(), 3u);
    EXPECT_TRUE(chat(u"9120000001").messages.empty());
}

TEST_F(UpdateTest, AMessageThatCannotBeReadStaysOutAndIsTriedAgain)
{
    open_store();
    EXPECT_FALSE(store->update_chats(true, false));
    deliver(u"+79120000001", u"one", t0);
    new_log();
    device::fail("IMsgStore::OpenEntry", 1);
    EXPECT_FALSE(store->update_chats(true, false));
    EXPECT_NE(new_log().find(" can't read 0\n"), std::string::npos);
    EXPECT_TRUE(store->chats().empty());
    // Its id was counted, so only a new rescan of the folder brings it in.
    store->set_known_count(folder_inbox, -1);
    EXPECT_TRUE(store->update_chats(true, false));
    EXPECT_EQ(store->chats().size(), 1u);
}

TEST_F(UpdateTest, TheConstructorTakesTheCachedChatsWhoseContentsLoadOnDemand)
{
    deliver(u"+79120000001", u"one", t0);
    open_store();
    ASSERT_TRUE(store->update_chats(false, false));
    open_store();
    ASSERT_EQ(store->chats().size(), 1u);
    ChatMessage& cached = store->chats()[0]->messages.at(0);
    EXPECT_FALSE(is_loaded(cached));
    EXPECT_TRUE(store->ensure_loaded(cached));
    EXPECT_EQ(cached.contents().body, u"one");
    // Nothing new: the cached message is the stored one.
    EXPECT_FALSE(store->update_chats(true, false));
    EXPECT_TRUE(events.take().empty());
    ChatMessage empty;
    EXPECT_FALSE(store->ensure_loaded(empty));
}

} // namespace

namespace {

// A window whose every message asks the store for an update, as a poll or a hand-over would
// while a long update pumps the queue.
class NestedUpdates {
public:
    NestedUpdates()
    {
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = &NestedUpdates::procedure;
        window_class.lpszClassName = u"NestedUpdates";
        RegisterClassW(&window_class);
        window = CreateWindowExW(0, u"NestedUpdates", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~NestedUpdates()
    {
        DestroyWindow(window);
        UnregisterClassW(u"NestedUpdates", nullptr);
    }

    static LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_APP) {
            ++asked;
            if (ChatStore::instance()->update_chats(true, true))
                ++changed;
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window { nullptr };
    static inline int asked = 0;
    static inline int changed = 0;
};

TEST_F(UpdateTest, AnUpdateAskedForWhileOneRunsDoesNothing)
{
    Application application(u"Parvela");
    NestedUpdates nested;
    ASSERT_NE(nested.window, nullptr);
    for (int i = 0; i < 3; ++i)
        deliver(u"+7912000000" + std::u16string(1, static_cast<char16_t>(u'1' + i)), u"message", t0 + i * minute);
    open_store();
    new_log();
    // One request waits in the queue for each pump of the run.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(PostMessageW(nested.window, WM_APP, 0, 0));
    EXPECT_TRUE(store->update_chats(true, true));
    EXPECT_GE(NestedUpdates::asked, 1);
    EXPECT_EQ(NestedUpdates::changed, 0);
    std::string const log = new_log();
    EXPECT_NE(log.find("update_chats: already running\n"), std::string::npos) << log;
    EXPECT_EQ(store->chats().size(), 3u);
    ASSERT_NE(store->pending_alert(), nullptr) << "the inner calls leave the run's alert";
    EXPECT_EQ(store->pending_alert()->contents().sender.address, u"+79120000003");
    EXPECT_EQ(unread_value(), 3);
    // Once the run is over, an update runs again.
    EXPECT_FALSE(store->update_chats(true, false));
    EXPECT_EQ(store->pending_alert(), nullptr);
}

} // namespace
