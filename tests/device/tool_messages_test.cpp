// The tool's verbs that play the phone's own Messages program from another process: marking
// read and unread, deleting, moving, and sending through the Outbox for the transport.
#include "mapi_fixture.h"

#include <device/control.h>
#include <device/registry.h>

#include <fstream>
#include <thread>

using namespace mapi_test;

namespace {

// Pairs the tool with the MAPI helpers of the fixture: a test changes the store by one road and
// checks it by the other, both on the same root.
class ToolMessages : public MapiTest {
protected:
    test::ProgramRun run(std::vector<std::string> const& args) { return test::run_tool_full(device.root(), args); }

    // The folder that lists the message, "" for none.
    static std::string folder_of(Bytes const& id)
    {
        // Looks through every folder. A store that cannot be read gives a text equal to no folder
        // name, so the comparison fails and shows why.
        auto list = device::list_sms();
        if (!list)
            return "(the store cannot be read)";
        for (auto const& sms : *list) {
            if (sms.entry_id == id)
                return sms.folder;
        }
        return {};
    }

    // Reads the count kept in the registry instead of counting messages, so that a test can hold
    // one against the other. A key that cannot be opened gives -1.
    static long long unread_count()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, type = 0, size = sizeof value;
        LONG result = RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? value : -1;
    }
};

TEST_F(ToolMessages, ReadAndUnreadChangeTheFlagAndTheUnreadCount)
{
    auto first = device::deliver_sms(u"+1", u"", u"one");
    auto second = device::deliver_sms(u"+2", u"", u"two");
    EXPECT_EQ(unread_count(), 2);

    // Two ids in one call: each gets its own line, in the order given, and the count falls from 2
    // to 0.
    auto result = run({ "read", hex(first), hex(second) });
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "read " + hex(first) + "\nread " + hex(second) + "\n");
    EXPECT_EQ(long_of(open(first).get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_READ));
    EXPECT_EQ(unread_count(), 0);

    ASSERT_EQ(run({ "unread", hex(second) }).code, 0);
    EXPECT_EQ(long_of(open(second).get(), PR_MESSAGE_FLAGS), 0);
    EXPECT_EQ(long_of(open(first).get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_READ)) << "only the one named";
    EXPECT_EQ(unread_count(), 1);
    auto lines = run({ "messages" }).out;
    EXPECT_NE(lines.find(hex(first) + "\tread\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find(hex(second) + "\tunread\t"), std::string::npos) << lines;

    // Other flags stay as they were.
    auto sent = create(outbox(), { long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT) });
    auto sent_id = entry_id_of(sent.get());
    ASSERT_EQ(run({ "read", hex(sent_id) }).code, 0);
    // Marking as read adds its bit to the two already set; writing MSGFLAG_READ alone would lose
    // the mark of an unsent message.
    EXPECT_EQ(long_of(open(sent_id).get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_FROMME | MSGFLAG_UNSENT | MSGFLAG_READ));
}

TEST_F(ToolMessages, DeleteAndMoveWorkByEntryId)
{
    // Three messages with three fates; `kept` is never named to a verb that changes it and must
    // stay in the inbox. The unread count goes 3, 2, 1 and back to 2.
    auto kept = device::deliver_sms(u"+1", u"", u"kept");
    auto gone = device::deliver_sms(u"+2", u"", u"gone");
    auto moved = device::deliver_sms(u"+3", u"", u"moved");
    EXPECT_EQ(unread_count(), 3);

    auto deleted = run({ "delete", hex(gone) });
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "deleted " + hex(gone) + "\n");
    EXPECT_EQ(folder_of(gone), "");
    EXPECT_EQ(unread_count(), 2);
    // The id is well formed but its message is gone, so this exits 1 and names the id.
    auto again = run({ "delete", hex(gone) });
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "device: no message " + hex(gone) + " in the SMS store (`device messages` lists them)\n");

    ASSERT_EQ(run({ "move", hex(moved), "drafts" }).code, 0);
    EXPECT_EQ(folder_of(moved), "drafts");
    EXPECT_EQ(unread_count(), 1) << "an unread message that leaves the inbox is no longer counted";
    ASSERT_EQ(run({ "move", hex(moved), "inbox" }).code, 0);
    EXPECT_EQ(folder_of(moved), "inbox");
    EXPECT_EQ(unread_count(), 2);
    EXPECT_EQ(text_of(open(moved).get(), PR_SUBJECT), u"moved") << "the same message under the same id";
    EXPECT_EQ(folder_of(kept), "inbox");

    // A submitted message moved out of the Outbox is no longer sent.
    auto draft = create(outbox(), { long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT) });
    auto draft_id = entry_id_of(draft.get());
    set_recipient(draft.get(), u"", u"+1");
    // Submitting is what makes the transport take a message, so the draft needs its recipient
    // before this and must be submitted before it is moved.
    ASSERT_EQ(draft->SubmitMessage(0), S_OK);
    ASSERT_EQ(run({ "move", hex(draft_id), "drafts" }).code, 0);
    ASSERT_EQ(run({ "move", hex(draft_id), "outbox" }).code, 0);
    // The draft lies in the Outbox again, but leaving it ended the submission and coming back does
    // not renew it.
    EXPECT_EQ(run({ "transport" }).out, "");

    // An id of no message, or of something that is no message.
    auto unknown = kept;
    // Flips the low seven bits of the last byte, so 0x01 would become 0x7E: an id of the right
    // length that belongs to no message here.
    unknown.back() ^= 0x7F;
    for (auto const& verb : { "read", "unread", "delete" })
        EXPECT_EQ(run({ verb, hex(unknown) }).code, 1) << verb;
    EXPECT_EQ(run({ "move", hex(unknown), "sent" }).code, 1);
    EXPECT_EQ(run({ "read", hex(entry_id_of(inbox())) }).code, 1) << "a folder's id";
}

TEST_F(ToolMessages, SubmitQueuesAMessageThatTheTransportSends)
{
    // The tab in the text checks that the body is stored as given, though the listing separates
    // its columns with tabs.
    auto submitted = run({ "submit", "--to", "+7912", "--name", "Bo", "--text", "see you\tsoon", "--report" });
    ASSERT_EQ(submitted.code, 0) << submitted.err;
    ASSERT_EQ(submitted.out.rfind("submitted ", 0), 0u);
    // The Outbox was empty, so the one id found there must be the one the tool printed.
    auto id = contents(outbox());
    ASSERT_EQ(id.size(), 1u);
    EXPECT_EQ(submitted.out, "submitted " + hex(id[0]) + "\n");

    auto queued = device::list_sms("outbox");
    ASSERT_EQ(queued->size(), 1u);
    auto const& sms = queued->front();
    EXPECT_TRUE(sms.submitted);
    EXPECT_EQ(sms.flags, MSGFLAG_FROMME | MSGFLAG_UNSENT);
    EXPECT_EQ(sms.message_class, u"IPM.SMStext");
    EXPECT_EQ(sms.body, u"see you\tsoon");
    ASSERT_EQ(sms.recipients.size(), 1u);
    EXPECT_EQ(sms.recipients[0].address, u"+7912");
    EXPECT_EQ(sms.recipients[0].name, u"Bo");
    // The listing joins two sources: the flags give unread, unsent and fromme, while submitted is
    // a field of its own.
    EXPECT_NE(run({ "messages", "--folder", "outbox" }).out.find("\tunread,unsent,fromme,submitted\t"), std::string::npos);

    auto sent = run({ "transport", "--reports" });
    ASSERT_EQ(sent.code, 0);
    auto reports = contents(inbox());
    ASSERT_EQ(reports.size(), 1u) << "the message asked for a delivery report";
    EXPECT_EQ(sent.out, "sent " + hex(id[0]) + "\nreport " + hex(reports[0]) + "\n");
    // The same id in the Sent folder shows that the message was moved and not copied. `this->` is
    // needed because the local `sent` hides the method.
    EXPECT_EQ(contents(this->sent()), id);

    // A report needs both sides: the transport is run with --reports, but this message did not ask
    // for one.
    ASSERT_EQ(run({ "submit", "--to", "+1", "--text", "no report" }).code, 0);
    EXPECT_EQ(run({ "transport", "--reports" }).out.find("report"), std::string::npos);

    auto const file = device.root() + "/text.txt";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the tool opens the file.
    std::ofstream(file, std::ios::binary) << "from\na file";
    ASSERT_EQ(run({ "submit", "--to", "(495) 123-45-67", "--text-file", file }).code, 0);
    auto from_file = device::list_sms("outbox");
    ASSERT_EQ(from_file->size(), 1u);
    EXPECT_EQ(from_file->front().body, u"from\na file");
    EXPECT_EQ(from_file->front().recipients.at(0).address, u"(495) 123-45-67");
}

TEST_F(ToolMessages, ASenderWithoutANumberIsGivenByItsName)
{
    // With no --from, the name stands in as the address too.
    ASSERT_EQ(run({ "deliver", "--name", "Operator", "--text", "balance" }).code, 0);
    auto inbox = device::list_sms("inbox");
    ASSERT_EQ(inbox->size(), 1u);
    EXPECT_EQ(inbox->front().sender.address, u"Operator");
    EXPECT_EQ(inbox->front().sender.name, u"Operator");
}

TEST_F(ToolMessages, TimesAreThePhonesLocalTime)
{
    // The bias is minutes to add to local time to get UTC, so -180 means three hours ahead.
    // 1700000000 seconds is 22:13:20 UTC on 14 November 2023, shown as 01:13:20 the next day with
    // the milliseconds dropped. The second time is midnight UTC at the start of 1601, shown as
    // 03:00.
    device::set_config("time_zone_bias", "-180");
    device::set_config("time_zone_mode", "1");
    device::deliver_sms(u"+1", u"", u"t", 1700000000123);
    device::deliver_sms(u"+1", u"", u"t", -11644473600000);
    auto out = run({ "messages" }).out;
    EXPECT_NE(out.find("\tunread\t2023-11-15 01:13:20\t+1\tt\n"), std::string::npos) << "UTC+3: " << out;
    EXPECT_NE(out.find("\tunread\t1601-01-01 03:00:00\t+1\tt\n"), std::string::npos) << out;
}

// Deliveries killed as they write the message: a message stored without its count leaves the
// count stale only until the next process opens the store.
TEST_F(ToolMessages, AKilledDeliveryLeavesNoStaleUnreadCountOnceTheStoreIsOpenedAgain)
{
    // A store that cannot be read at that moment counts as 0 instead of ending the test.
    auto delivered = [] {
        auto inbox = device::list_sms("inbox");
        return inbox ? inbox->size() : std::size_t(0);
    };
    for (int i = 0; i < 10; ++i) {
        auto const before = delivered();
        // Started without waiting for it to end, so that it can be killed in the middle of its
        // work.
        test::ToolProcess delivering(device.root(), { "deliver", "--from", "+1", "--text", "t" + std::to_string(i) });
        ASSERT_TRUE(delivering.started());
        // Killed the moment the message is stored: its count may not be written yet.
        for (int tries = 0; tries < 100000 && delivered() == before; ++tries)
            std::this_thread::yield();
        // The polling is bounded, so a delivery that stores nothing cannot hang the test; it is
        // killed here all the same.
        delivering.kill();
    }
    // Has to come before the count is checked, because opening the store is what puts a stale
    // count right.
    ASSERT_EQ(run({ "messages" }).code, 0);
    auto inbox = device::list_sms("inbox");
    ASSERT_TRUE(inbox);
    ASSERT_FALSE(inbox->empty()) << "some deliveries got as far as the store";
    long long unread = 0;
    // How many deliveries survive differs from run to run, so the expected count is worked out
    // from the messages themselves.
    for (auto const& sms : *inbox)
        unread += (sms.flags & MSGFLAG_READ) ? 0 : 1;
    EXPECT_EQ(unread_count(), unread);
}

} // namespace
