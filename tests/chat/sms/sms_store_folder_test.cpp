/*
 * Tests the folder side of the SMS store: counting rows, reading ids, deleting, saving and
 * sending. Ids and stored messages are compared with the device's own listing rather than with
 * what the store says of itself. Fault tests arm device::fail for a number of calls, run one
 * operation and compare the log exactly, so new_log is called beforehand to discard earlier lines.
 * The operation has to use up its fault, or a later step would meet it.
 */
#include "sms_store_fixture.h"

#include <foundation/registry/registry.h>

#include <device/control.h>

#include <set>

using namespace sms_test;

namespace {

class SmsFolderTest : public SmsStoreTest {
protected:
    // Outgoing messages stored in a folder.
    void fill(int folder, int count)
    {
        SmsStore store;
        SmsMessage message;
        message.flags = message_flag_from_me;
        message.recipients = { party(u"", u"+1") };
        for (int i = 0; i < count; ++i) {
            message.body = u"message " + std::u16string(1, u'a' + i % 26);
            // ASSERT leaves only fill, not the calling test, so the callers check the row count
            // themselves.
            ASSERT_TRUE(store.folder(folder).save_sms(message));
        }
    }

    // Goes round MapiFolder and keeps the device's order, which makes it the reference for
    // read_ids.
    static std::vector<Blob> ids_of(std::string const& folder)
    {
        std::vector<Blob> ids;
        for (auto const& sms : listed(folder))
            ids.push_back(blob(sms.entry_id));
        return ids;
    }

    static std::vector<Blob> read_ids(MapiFolder& folder)
    {
        std::vector<Blob> ids;
        // The length is taken once, before the first id. A failed count of -1 gives an empty list.
        for (std::int32_t i = 0, n = folder.get_length(); i < n; ++i)
            ids.push_back(folder.get_id(i));
        return ids;
    }
};

TEST_F(SmsFolderTest, RowCountsFollowEachFolder)
{
    deliver(u"+1", u"a");
    deliver(u"+2", u"b");
    fill(folder_sent, 3);
    fill(folder_outbox, 1);
    SmsStore store;
    EXPECT_EQ(store.folder(folder_inbox).get_length(), 2);
    EXPECT_EQ(store.folder(folder_sent).get_length(), 3);
    EXPECT_EQ(store.folder(folder_drafts).get_length(), 0);
    EXPECT_EQ(store.folder(folder_outbox).get_length(), 1);
    EXPECT_EQ(store.folder(sms_folder_root).get_length(), 0);
    // An index from a damaged file reaches no folder.
    EXPECT_FALSE(store.folder(-1).is_open());
    // An empty folder counts 0 and one that is not open counts -1, so the two can be told apart.
    EXPECT_EQ(store.folder(sms_folder_total).get_length(), -1);
    EXPECT_EQ(read_ids(store.folder(folder_sent)), ids_of("sent"));
}

TEST_F(SmsFolderTest, IdsAreReadInWindowsOfAThousandRows)
{
    fill(folder_sent, 2500);
    SmsStore store;
    MapiFolder& sent = store.folder(folder_sent);
    ASSERT_EQ(sent.get_length(), 2500);
    // Reset after get_length, so the counts below belong to the id reads alone. Rows 0 to 999,
    // 1000 to 1999 and 2000 to 2499 take one query each.
    device::reset_call_counts();
    std::set<device::EntryIdBytes> seen;
    for (int i = 0; i < 2500; ++i)
        seen.insert(bytes(sent.get_id(i)));
    EXPECT_EQ(seen.size(), 2500u);
    EXPECT_EQ(device::call_count("IMAPITable::QueryRows"), 3u);
    // Reading on, each window continues the table of the one before: one table, one seek.
    EXPECT_EQ(device::call_count("IMAPIFolder::GetContentsTable"), 1u);
    EXPECT_EQ(device::call_count("IMAPITable::SeekRow"), 1u);
    // The ids of a window share one block of memory.
    EXPECT_GT(sent.get_id(2000).share_count(), 500);

    // A row outside the window reads a new window that starts at that row.
    struct Step {
        int row;
        std::uint64_t queries;
    };
    // The query counts run on from the three above. Row 10 loads 10 to 1009, row 1500 loads 1500
    // to 2499, and row 1499 loads 1499 to 2498. Row 2498 is the last of that window and costs no
    // query, while 1498 lies just before it and costs the seventh.
    Step const steps[] = { { 10, 4 }, { 1500, 5 }, { 1499, 6 }, { 2498, 6 }, { 1498, 7 } };
    auto const expected = ids_of("sent");
    for (auto const& step : steps) {
        EXPECT_EQ(sent.get_id(step.row), expected[static_cast<std::size_t>(step.row)]) << step.row;
        EXPECT_EQ(device::call_count("IMAPITable::QueryRows"), step.queries) << step.row;
    }
    // Rows run from 0 to 2499, so these are the nearest indexes outside on either side.
    EXPECT_TRUE(sent.get_id(2500).is_empty());
    EXPECT_TRUE(sent.get_id(-1).is_empty());
}

// The first scan leaves ids in the same MapiFolder that is scanned again later. Two deletions and
// one arrival turn five rows into four, and the new count has to make the second scan drop the old
// ids, or deleted messages would still be returned.
TEST_F(SmsFolderTest, AChangedRowCountDropsTheStaleWindow)
{
    for (int i = 0; i < 5; ++i)
        deliver(u"+1", u"old");
    SmsStore store;
    MapiFolder& inbox = store.folder(folder_inbox);
    auto before = read_ids(inbox);
    ASSERT_EQ(before, ids_of("inbox"));

    // Another program deletes two messages and a new one arrives between two scans.
    {
        SmsStore other;
        SmsMessage doomed;
        // Both ids come from the first scan, so row 3 still means the original fourth message once
        // row 0 is gone.
        for (int row : { 0, 3 }) {
            doomed.entry_id = before[static_cast<std::size_t>(row)];
            ASSERT_TRUE(other.folder(folder_inbox).delete_sms(doomed));
        }
    }
    std::string out;
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+2", "--text", "new" }, &out), 0);

    auto after = read_ids(inbox);
    EXPECT_EQ(after, ids_of("inbox"));
    EXPECT_EQ(after.size(), 4u);
}

TEST_F(SmsFolderTest, ARowWithoutABinaryEntryIdGivesAnEmptyId)
{
    deliver(u"+1", u"a");
    deliver(u"+1", u"b");
    SmsStore store;
    MapiFolder& inbox = store.folder(folder_inbox);
    ASSERT_EQ(inbox.get_length(), 2);
    new_log();
    // Armed for one failure: the first read of row 0 meets it and the reads after it do not.
    device::fail("IMAPITable::PR_ENTRYID", 1);
    EXPECT_TRUE(inbox.get_id(0).is_empty());
    EXPECT_EQ(new_log(), "No entry id in row 0\n");
    // The broken window is not kept: the row reads again.
    EXPECT_EQ(inbox.get_id(0), ids_of("inbox").at(0));
    EXPECT_EQ(inbox.get_id(1), ids_of("inbox").at(1));
}

// A failed count gives -1 and a failed id read gives an empty id. GetContentsTable is listed twice
// because both methods open the table, each with its own log line.
TEST_F(SmsFolderTest, TableFailuresAreLoggedAndGiveNothing)
{
    deliver(u"+1", u"a");
    SmsStore store;
    MapiFolder& inbox = store.folder(folder_inbox);
    struct Case {
        const char* call;
        bool length;
        const char* log;
    };
    Case const cases[] = {
        { "IMAPIFolder::GetContentsTable", true, "GetContentsTable in get_length failed\n" },
        { "IMAPITable::GetRowCount", true, "GetRowCount failed\n" },
        { "IMAPIFolder::GetContentsTable", false, "GetContentsTable in get_id failed\n" },
        { "IMAPITable::SeekRow", false, "SeekRow failed\n" },
        { "IMAPITable::QueryRows", false, "QueryRows failed\n" },
    };
    for (auto const& c : cases) {
        // A new store for each case holds no table or window yet, so the call that should fail is
        // really made.
        SmsStore fresh;
        new_log();
        device::fail(c.call, 1);
        if (c.length) {
            EXPECT_EQ(fresh.folder(folder_inbox).get_length(), -1) << c.call;
        } else {
            EXPECT_TRUE(fresh.folder(folder_inbox).get_id(0).is_empty()) << c.call;
        }
        EXPECT_EQ(new_log(), c.log) << c.call;
    }
    // This folder was opened before the faults, and still has to count its one message.
    EXPECT_EQ(inbox.get_length(), 1);
}

TEST_F(SmsFolderTest, DeleteRemovesTheMessageOnce)
{
    Blob id = deliver(u"+1", u"a");
    deliver(u"+1", u"b");
    SmsStore store;
    SmsMessage message;
    message.entry_id = id;
    EXPECT_TRUE(store.folder(folder_inbox).delete_sms(message));
    EXPECT_EQ(store.folder(folder_inbox).get_length(), 1);
    new_log();
    // The message is already gone, so this deletion fails without an armed fault. The next one
    // names an existing message and fails by the fault. Both log the same line.
    EXPECT_FALSE(store.folder(folder_inbox).delete_sms(message));
    device::fail("IMAPIFolder::DeleteMessages", 1);
    message.entry_id = ids_of("inbox").at(0);
    EXPECT_FALSE(store.folder(folder_inbox).delete_sms(message));
    EXPECT_EQ(new_log(), "DeleteMessages failed\nDeleteMessages failed\n");
    EXPECT_EQ(store.folder(folder_inbox).get_length(), 1);
}

// Follows two messages from send through the outbox to the transport. The first asks for no report
// and the second does, so two are sent but one report comes back, stored as an inbox message.
TEST_F(SmsFolderTest, SendSubmitsAnUnsentMessageToTheOutbox)
{
    SmsStore store;
    new_log();
    ASSERT_TRUE(store.send({ party(u"Ann", u"+111"), party(u"", u"+222") }, u"hello"));
    EXPECT_EQ(new_log(), "delivery_notification:0\n");
    auto outbox = listed("outbox");
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].flags, message_flag_from_me | message_flag_unsent);
    EXPECT_TRUE(outbox[0].submitted);
    EXPECT_EQ(outbox[0].body, u"hello");
    EXPECT_EQ(outbox[0].message_class, u"IPM.SMStext");
    ASSERT_EQ(outbox[0].recipients.size(), 2u);
    EXPECT_EQ(outbox[0].recipients[0].name, u"Ann");
    EXPECT_EQ(outbox[0].recipients[0].address, u"+111");
    EXPECT_EQ(outbox[0].recipients[1].address, u"+222");

    // Proof of delivery is asked as SMSDeliveryNotify says; only then does a report come.
    ASSERT_TRUE(reg_set_dword(u"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSDeliveryNotify", 1));
    ASSERT_TRUE(store.send({ party(u"", u"+333") }, u"with report"));
    EXPECT_EQ(new_log(), "delivery_notification:1\n");
    auto result = device::run_transport(true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sent.size(), 2u);
    ASSERT_EQ(result->reports.size(), 1u);
    EXPECT_EQ(listed("inbox").at(0).body, u"Message to +333 delivered");
    EXPECT_TRUE(listed("outbox").empty());
}

// save_sms converts local time to UTC and picks the message class by report_kind. With a bias of
// -120 minutes UTC is two hours behind local time, so the 7200000 ms added to the time here have
// to be taken off again in the stored message.
TEST_F(SmsFolderTest, CreateWritesTheMessageAsGiven)
{
    device::set_config("time_zone_bias", "-120");
    SmsStore store;
    struct Case {
        std::int32_t report_kind;
        const char16_t* message_class;
    };
    Case const cases[] = {
        { report_none, u"IPM.SMStext" },
        { report_delivery, u"REPORT.IPM.SMStext.DR" },
        { report_non_delivery, u"REPORT.IPM.SMStext.NDR" },
    };
    for (auto const& c : cases) {
        SmsMessage message;
        message.sender = party(u"Bo", u"+49");
        message.body = u"restored";
        message.flags = message_flag_read;
        message.report_kind = c.report_kind;
        // Local time 2023-11-14 22:13:20 + 2 h is the UTC time 1700000000000 ms.
        message.time = FileTime::from_ticks(116444736000000000LL + (1700000000000LL + 2 * 3600000) * 10000);
        ASSERT_TRUE(store.folder(folder_inbox).save_sms(message));
        // The newest message is listed last, so back() is the one just saved.
        auto stored = listed("inbox").back();
        EXPECT_EQ(stored.message_class, c.message_class);
        EXPECT_EQ(stored.time_ms, 1700000000000LL);
        EXPECT_EQ(stored.sender.name, u"Bo");
        EXPECT_EQ(stored.sender.address, u"+49");
        EXPECT_EQ(stored.flags, message_flag_read);
        EXPECT_TRUE(stored.recipients.empty());
        EXPECT_FALSE(stored.submitted);
    }
    // Incoming messages never ask for proof of delivery.
    EXPECT_EQ(new_log().find("delivery_notification"), std::string::npos);
}

// The expected logs show the order inside send: create the message, set the recipients, log the
// notification setting, write the properties, submit. A failed submit logs no create_sms line
// because creation had succeeded by then. Whatever step fails, the outbox has to end up empty.
TEST_F(SmsFolderTest, AFailureAfterCreateMessageLeavesNoMessage)
{
    struct Case {
        const char* call;
        int times;
        const char* log;
    };
    Case const cases[] = {
        { "MAPIAllocateBuffer", 1, "ModifyRecipients failed\ncreate_sms failed\n" },
        { "IMessage::ModifyRecipients", 1, "ModifyRecipients failed\ncreate_sms failed\n" },
        // The first write is the named property's, whose failure is silent.
        { "IMessage::SetProps", 2, "delivery_notification:0\nSetProps failed\ncreate_sms failed\n" },
        { "IMessage::SubmitMessage", 1, "delivery_notification:0\nSubmitMessage failed\n" },
        { "IMAPIFolder::CreateMessage", 1, "CreateMessage failed\ncreate_sms failed\n" },
    };
    SmsStore store;
    for (auto const& c : cases) {
        new_log();
        // With a single failure for SetProps, the silent first write would use up the fault and
        // the message would be sent.
        device::fail(c.call, c.times);
        EXPECT_FALSE(store.send({ party(u"", u"+1"), party(u"", u"+2") }, u"never sent")) << c.call;
        EXPECT_EQ(new_log(), c.log) << c.call;
        EXPECT_TRUE(listed("outbox").empty()) << c.call;
    }
    // The same store has to work on after the failures, which also shows that no fault was left
    // armed.
    EXPECT_TRUE(store.send({ party(u"", u"+1") }, u"sent"));
    EXPECT_EQ(listed("outbox").size(), 1u);
}

} // namespace
