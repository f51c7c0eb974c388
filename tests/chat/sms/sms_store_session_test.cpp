#include "sms_store_fixture.h"

#include <device/control.h>

using namespace sms_test;

namespace {

class SmsSessionTest : public SmsStoreTest { };

bool all_open(SmsStore& store)
{
    for (int i = 0; i < sms_folder_total; ++i) {
        if (!store.folder(i).is_open())
            return false;
    }
    return true;
}

TEST_F(SmsSessionTest, FindsTheStoreWhoseNameContainsSms)
{
    struct Case {
        const char16_t* name;
        bool found;
    };
    Case const cases[] = {
        { u"SMS", true },
        { u"Phone SMS store", true },
        { u"sms", false },
        { u"Sms", false },
    };
    std::u16string current = u"SMS";
    for (auto const& c : cases) {
        ASSERT_TRUE(device::rename_message_store(current, c.name));
        current = c.name;
        new_log();
        SmsStore store;
        std::string log = new_log();
        EXPECT_EQ(all_open(store), c.found) << std::string(current.begin(), current.end());
        EXPECT_EQ(log.find("SMS store not found\n") != std::string::npos, !c.found) << log;
        if (c.found) {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(SmsSessionTest, WithoutTheStoreEveryFolderFails)
{
    ASSERT_TRUE(device::rename_message_store(u"SMS", u"sms"));
    deliver(u"+1", u"lost");
    SmsStore store;
    new_log();
    EXPECT_EQ(store.folder(folder_inbox).get_length(), -1);
    EXPECT_TRUE(store.folder(folder_inbox).get_id(0).is_empty());
    EXPECT_FALSE(store.send({ party(u"", u"+2") }, u"text"));
    SmsMessage message;
    EXPECT_FALSE(store.read_sms(blob(listed("inbox").at(0).entry_id), message));
    EXPECT_EQ(new_log(),
        "GetContentsTable in get_length failed\n"
        "GetContentsTable in get_id failed\n"
        "CreateMessage failed\ncreate_sms failed\n"
        "Unable to open the message\nNo message in read_sms\n");
}

TEST_F(SmsSessionTest, EachLogOnFailureHasItsLine)
{
    struct Case {
        const char* call;
        int times;
        const char* log;
        bool found;
    };
    Case const cases[] = {
        { "MAPIInitialize", 1, "MAPIInitialize failed\nMAPILogonEx failed", false },
        { "MAPILogonEx", 1, "MAPILogonEx failed", false },
        { "IMAPISession::GetMsgStoresTable", 1, "GetMsgStoresTable failed\n", false },
        // The first store of the table fails; the search goes on to the SMS store.
        { "IMAPISession::OpenMsgStore", 1, "OpenMsgStore failed\n", true },
        { "IMsgStore::GetProps", 1, "Unable to get DISPLAY_NAME\n", true },
        { "IMAPITable::PR_ENTRYID", 1, "QueryRows failed\n", true },
        { "IMAPISession::OpenMsgStore", -1, "OpenMsgStore failed\nOpenMsgStore failed\nSMS store not found\n", false },
    };
    for (auto const& c : cases) {
        new_log();
        device::clear_failures();
        device::fail(c.call, c.times);
        {
            SmsStore store;
            EXPECT_EQ(all_open(store), c.found) << c.call;
        }
        EXPECT_EQ(new_log(), c.log) << c.call;
    }
}

TEST_F(SmsSessionTest, AFolderThatCannotBeOpenedStaysEmpty)
{
    deliver(u"+1", u"in the inbox");
    device::fail("folder:inbox");
    SmsStore store;
    EXPECT_EQ(new_log(), "Unable to OpenEntry\n");
    EXPECT_FALSE(store.folder(folder_inbox).is_open());
    for (int i = folder_sent; i < sms_folder_total; ++i)
        EXPECT_TRUE(store.folder(i).is_open()) << i;
    EXPECT_EQ(store.folder(folder_inbox).get_length(), -1);
}

} // namespace
