/*
 * Tests reading single messages by entry id and marking them as read. Messages are put in place by
 * delivery or by save_sms, found again through the device's listing, and read back into an
 * SmsMessage. For an outgoing message the flags and the time are read before the recipients, so
 * the log and the fields already filled show how far a failed read came. Marking is checked
 * against both the stored flags and the unread count in the registry.
 */
#include "sms_store_fixture.h"

#include <foundation/registry/registry.h>

#include <device/control.h>

#include <algorithm>
#include <cstring>

using namespace sms_test;

namespace {

class SmsMessageTest : public SmsStoreTest {
protected:
    // Turns milliseconds since 1970 into ticks of 100 nanoseconds since 1601, 10000 to the
    // millisecond.
    static FileTime utc_ms(std::int64_t ms) { return FileTime::from_ticks(116444736000000000LL + ms * 10000); }

    static DWORD unread_count()
    {
        // Starts at a value that no test expects, so a count that was not filled in does not pass
        // for 0.
        DWORD count = 0xFFFFFFFF;
        reg_get_dword(u"HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread", u"Count", count);
        return count;
    }
};

TEST_F(SmsMessageTest, ReadsAnIncomingMessageInLocalTime)
{
    // A bias of -180 minutes puts local time three hours ahead of UTC, so the time read is later
    // by 180 times 600000000 ticks.
    device::set_config("time_zone_bias", "-180");
    auto delivered = device::deliver_sms(u"+4915", u"Ann", u"line one\r\nline two\r", 1700000000000);
    ASSERT_FALSE(delivered.empty());
    Blob id = blob(delivered);
    SmsStore store;
    SmsMessage message;
    ASSERT_TRUE(store.read_sms(id, message));
    EXPECT_EQ(message.entry_id, id);
    // Both carriage returns go: the one before the newline and the single one at the end.
    EXPECT_EQ(message.body, u"line one\nline two");
    EXPECT_EQ(message.sender, party(u"Ann", u"+4915"));
    EXPECT_TRUE(message.recipients.empty());
    EXPECT_EQ(message.time, FileTime::from_ticks(utc_ms(1700000000000).ticks() + 180LL * 600000000));
    EXPECT_EQ(message.flags, 0u);
    EXPECT_EQ(message.report_kind, report_none);
    EXPECT_EQ(new_log(), "");

    // A message restored into a chat without a name has no sender name; its number is enough.
    SmsMessage restored;
    restored.sender = party(u"", u"+4916");
    restored.time = utc_ms(1);
    ASSERT_TRUE(store.folder(folder_inbox).save_sms(restored));
    SmsMessage read;
    ASSERT_TRUE(store.read_sms(blob(listed("inbox").back().entry_id), read));
    EXPECT_EQ(read.sender, party(u"", u"+4916"));
}

// The body speaks of a delivery in all three cases, so the kind cannot come from the text.
// save_sms turns report_kind into the message class, and read_sms has to turn it back.
TEST_F(SmsMessageTest, ReadsTheReportKindFromTheClass)
{
    SmsStore store;
    struct Case {
        std::int32_t written;
        std::int32_t read;
    };
    for (auto c : { Case { report_none, report_none }, Case { report_delivery, report_delivery },
             Case { report_non_delivery, report_non_delivery } }) {
        SmsMessage written;
        written.sender = party(u"", u"+7");
        written.body = u"Message to +7 912 345-67-89 delivered";
        written.time = utc_ms(1);
        written.report_kind = c.written;
        ASSERT_TRUE(store.folder(folder_inbox).save_sms(written));
        SmsMessage read;
        ASSERT_TRUE(store.read_sms(blob(listed("inbox").back().entry_id), read));
        EXPECT_EQ(read.report_kind, c.read);
    }
}

TEST_F(SmsMessageTest, ReadsTheRecipientsOfAnOutgoingMessage)
{
    SmsStore store;
    struct Case {
        std::vector<MessageParty> written;
        std::vector<MessageParty> read;
    };
    Case const cases[] = {
        { { party(u"Ann", u"+1"), party(u"", u"+2") }, { party(u"Ann", u"+1"), party(u"", u"+2") } },
        // A recipient with neither a name nor an address ends the list.
        { { party(u"Ann", u"+1"), party(u"", u""), party(u"Cy", u"+3") }, { party(u"Ann", u"+1") } },
        { {}, {} },
    };
    for (auto const& c : cases) {
        SmsMessage written;
        written.flags = message_flag_from_me;
        written.recipients = c.written;
        written.body = u"out";
        ASSERT_TRUE(store.folder(folder_sent).save_sms(written));
        new_log();
        SmsMessage read;
        // Succeeds for the empty list too: an outgoing message can be read without recipients.
        ASSERT_TRUE(store.read_sms(blob(listed("sent").back().entry_id), read));
        EXPECT_EQ(read.recipients, c.read);
        EXPECT_EQ(read.sender, party(u"", u""));
        // Created without a time: the store's own creation time stands in.
        EXPECT_NE(read.time, FileTime());
        // A missing time costs one log line but does not fail the read.
        EXPECT_EQ(new_log(), "error in get_time_tag 235274304\n");
    }
}

TEST_F(SmsMessageTest, AMessageThatCannotBeReadKeepsWhatWasRead)
{
    Blob id = deliver(u"+1", u"body");
    SmsStore store;
    new_log();
    struct Case {
        const char* call;
        const char* log;
    };
    Case const cases[] = {
        { "IMsgStore::OpenEntry", "Unable to open the message\nNo message in read_sms\n" },
        { "IMessage::GetProps", "error PR_MESSAGE_FLAGS, code-2147467259\n" },
    };
    // The first GetProps call is the one for the flags, so a single fault there ends the read at
    // once.
    for (auto const& c : cases) {
        device::fail(c.call, 1);
        SmsMessage message;
        EXPECT_FALSE(store.read_sms(id, message)) << c.call;
        EXPECT_EQ(new_log(), c.log) << c.call;
    }

    SmsMessage outgoing;
    outgoing.flags = message_flag_from_me;
    outgoing.recipients = { party(u"", u"+2") };
    ASSERT_TRUE(store.folder(folder_sent).save_sms(outgoing));
    new_log();
    // The time's log line comes before the table's, and the flags are already in the message when
    // the recipients fail.
    device::fail("IMessage::GetRecipientTable", 1);
    SmsMessage message;
    EXPECT_FALSE(store.read_sms(blob(listed("sent").at(0).entry_id), message));
    EXPECT_EQ(message.flags, message_flag_from_me) << "fields read before the failure stay";
    EXPECT_EQ(new_log(), "error in get_time_tag 235274304\nUnable to GetRecipientTable\n");

    // Four bytes that name no message end the same way as a failed OpenEntry.
    EXPECT_FALSE(store.read_sms(Blob(4, "\1\2\3\4"), message));
    EXPECT_EQ(new_log(), "Unable to open the message\nNo message in read_sms\n");
}

// Covers two late failures. The incoming message has a name but no address, so its own data fails
// the read and failing_call is null. The outgoing one is complete and needs an armed fault.
TEST_F(SmsMessageTest, AFailedReadLeavesTheMessageNotLoaded)
{
    SmsStore store;
    // Its sender's name is read before the missing address fails the read.
    SmsMessage nameless;
    nameless.sender = party(u"Ann", u"");
    nameless.body = u"x";
    ASSERT_TRUE(store.folder(folder_inbox).save_sms(nameless));
    SmsMessage outgoing;
    outgoing.flags = message_flag_from_me;
    outgoing.recipients = { party(u"Bo", u"+2") };
    ASSERT_TRUE(store.folder(folder_sent).save_sms(outgoing));
    Blob incoming_id = blob(listed("inbox").at(0).entry_id);
    Blob outgoing_id = blob(listed("sent").at(0).entry_id);

    struct Case {
        const char* what;
        Blob id;
        const char* failing_call;
        const char* log_end;
    };
    Case const cases[] = {
        { "a missing sender address", incoming_id, nullptr, "error in get_text_tag 203358239\n" },
        { "a recipient table that cannot be read", outgoing_id, "IMAPITable::QueryRows", "QueryRows failed\n" },
    };
    for (auto const& c : cases) {
        // Also a message that was loaded before: a failed read again leaves it not loaded.
        SmsMessage message;
        // Filled as if by an earlier read: old parties left in place could make a failed read look
        // loaded.
        message.entry_id = c.id;
        message.sender = party(u"Old", u"+9");
        message.recipients = { party(u"Old", u"+9") };
        new_log();
        if (c.failing_call)
            device::fail(c.failing_call, 1);
        EXPECT_FALSE(store.read_sms(c.id, message)) << c.what;
        EXPECT_FALSE(is_loaded(message)) << c.what;
        EXPECT_TRUE(message.recipients.empty()) << c.what;
        auto log = new_log();
        // Compares only the end, since other lines may come first. "QueryRows failed\n" has 17
        // characters, so a log of 60 is cut at 43. For a log shorter than that the min gives a
        // start of 0, where the plain subtraction would wrap round.
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), std::strlen(c.log_end))), c.log_end) << c.what;
    }
    // Read once more without the fault, the outgoing message loads.
    SmsMessage again;
    ASSERT_TRUE(store.read_sms(outgoing_id, again));
    EXPECT_TRUE(is_loaded(again));
}

TEST_F(SmsMessageTest, MarkingReadChangesOnlyTheReadBit)
{
    Blob first = deliver(u"+1", u"a");
    deliver(u"+1", u"b");
    ASSERT_EQ(unread_count(), 2u);
    SmsStore store;

    ASSERT_TRUE(store.set_sms_read(first, true));
    EXPECT_EQ(listed("inbox").at(0).flags, message_flag_read);
    EXPECT_EQ(unread_count(), 1u);

    // Reset between the two calls, so the write made by the first is not counted.
    device::reset_call_counts();
    EXPECT_TRUE(store.set_sms_read(first, true));
    EXPECT_EQ(device::call_count("IMessage::SetProps"), 0u) << "already read: nothing written";

    ASSERT_TRUE(store.set_sms_read(first, false));
    EXPECT_EQ(listed("inbox").at(0).flags, 0u);
    EXPECT_EQ(unread_count(), 2u);

    SmsMessage sent;
    // Two other bits are set beforehand, so writing the read bit alone would lose them and show in
    // the check below.
    sent.flags = message_flag_from_me | message_flag_unsent;
    ASSERT_TRUE(store.folder(folder_sent).save_sms(sent));
    ASSERT_TRUE(store.set_sms_read(blob(listed("sent").at(0).entry_id), true));
    EXPECT_EQ(listed("sent").at(0).flags, message_flag_from_me | message_flag_unsent | message_flag_read);

    new_log();
    device::fail("IMessage::SetProps", 1);
    // The message is unread again here, so a write is needed and meets the fault. Were it still
    // read, nothing would be written and the fault would stay armed. The empty id fails earlier,
    // on opening.
    EXPECT_FALSE(store.set_sms_read(first, true));
    EXPECT_FALSE(store.set_sms_read(Blob(), true));
    EXPECT_EQ(new_log(), "Unable to set read, code:-2147467259\nUnable to open the message\nNo message in set_sms_read\n");
    // Neither failed call may change the count.
    EXPECT_EQ(unread_count(), 2u);
}

} // namespace
