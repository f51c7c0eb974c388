#include "chat_store_fixture.h"

#include <foundation/registry/registry.h>

#include <device/control.h>

#include <fstream>

using namespace chat_test;

namespace {

char16_t const inbox_settings[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings";
char16_t const notification_class[]
    = u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
char16_t const companion[] = u"HKEY_CURRENT_USER\\Software\\Quor\\Kavindo";
char16_t const unread_count_key[] = u"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread";

int64_t dword(char16_t const* key, char16_t const* name)
{
    DWORD value = 0;
    return reg_get_dword(key, name, value) ? static_cast<int64_t>(value) : -1;
}

class SettingsTest : public ChatStoreTest { };

TEST_F(SettingsTest, ConstructionWritesTheMessagingSettingsAndReadsItsOwn)
{
    open_store();
    EXPECT_EQ(dword(inbox_settings, u"SMSNoSentMsg"), 1);
    EXPECT_EQ(dword(notification_class, u"Options"), 0) << "a missing value is written as 0";
    EXPECT_TRUE(store->alerts());
    EXPECT_EQ(store->name_order(), 1);
    for (int32_t folder = 0; folder < folder_count; ++folder)
        EXPECT_EQ(store->known_count(folder), -1);
    EXPECT_EQ(store->pending_alert(), nullptr);
    close_store();
    EXPECT_EQ(dword(inbox_settings, u"SMSNoSentMsg"), 1) << "alerts on: kept after exit";
    // The notification outlives the store: a new unread count starts the program.
    ASSERT_TRUE(reg_set_dword(unread_count_key, u"Count", 1));
    EXPECT_EQ(device::launched_log(), "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n");
}

// On a fresh phone, so that no earlier store's registration is in place.
TEST_F(SettingsTest, WithAlertsOffTheStoreRegistersAndRemovesBothAtExit)
{
    ASSERT_TRUE(reg_set_dword(notification_class, u"Options", 13));
    ASSERT_TRUE(reg_set_dword(companion, u"Sorting", 2));
    ASSERT_TRUE(reg_set_dword(chat_store_settings_key, u"Alerts", 0));
    open_store();
    EXPECT_EQ(dword(notification_class, u"Options"), 5);
    EXPECT_EQ(store->name_order(), 2);
    EXPECT_FALSE(store->alerts());
    EXPECT_EQ(dword(inbox_settings, u"SMSNoSentMsg"), 1);
    ASSERT_TRUE(reg_set_dword(unread_count_key, u"Count", 1));
    EXPECT_EQ(device::launched_log(), "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n")
        << "registered at construction, alerts or not";
    close_store();
    EXPECT_EQ(dword(inbox_settings, u"SMSNoSentMsg"), -1) << "alerts off: removed at exit";
    std::string const started = device::launched_log();
    ASSERT_TRUE(reg_set_dword(unread_count_key, u"Count", 2));
    EXPECT_EQ(device::launched_log(), started) << "alerts off: the notification was stopped";
}

TEST_F(SettingsTest, AMissingOrBadCacheStartsEmptyAndTheFirstUpdateRebuildsIt)
{
    deliver(u"+79120000001", u"one");
    new_log();
    open_store();
    std::string log = new_log();
    EXPECT_NE(log.find("load_cache1\nload_cache failed\n"), std::string::npos) << log;
    EXPECT_TRUE(store->chats().empty());
    ASSERT_TRUE(store->update_chats(false, false));
    close_store();

    // A damaged file: the chats read before the fault go too.
    {
        std::ofstream file(cache_host_path(), std::ios::binary | std::ios::app);
        file << "xy";
    }
    new_log();
    open_store();
    log = new_log();
    EXPECT_NE(log.find("load_cache failed\n"), std::string::npos) << log;
    EXPECT_TRUE(store->chats().empty());
    EXPECT_TRUE(store->update_chats(false, false));
    EXPECT_EQ(store->chats().size(), 1u);
}

TEST_F(SettingsTest, TheUnreadTotalIsTheSumOfTheChats)
{
    deliver(u"+79120000001", u"one");
    deliver(u"+79120000002", u"two");
    open_store();
    ASSERT_TRUE(store->update_chats(false, false));
    EXPECT_EQ(unread_value(), 2);
    store->chats()[0]->unread = 0;
    store->store_unread_count();
    EXPECT_EQ(unread_value(), 1);
}

TEST_F(SettingsTest, ASecondStoreEndsTheProcess)
{
    open_store();
    new_log();
    EXPECT_EXIT({ ChatStore second; }, ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ChatStore::instance(), store.get());
    EXPECT_NE(new_log().find("Gluck: Singleton is already instantiated @ Singleton::Singleton()\n"), std::string::npos);
}

} // namespace
