// The phone's side of messaging, driven as the end-to-end tests drive it: the `device` tool in
// other processes, the transport, the unread count, and the failure switches.
#include "mapi_fixture.h"

#include <device/control.h>
#include <device/process.h>
#include <device/sync.h>
#include <device/registry.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace mapi_test;

namespace {

class MapiPhoneTest : public MapiTest {
protected:
    std::vector<std::string> tool_lines(std::vector<std::string> const& args)
    {
        std::string out;
        EXPECT_EQ(test::run_tool(device.root(), args, &out), 0) << args[0];
        std::vector<std::string> lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    // Count under HKEY_CURRENT_USER\System\State\Messages\SMS\Unread; -1 when missing.
    static long long unread_count()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof value;
        LONG result = RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS && type == REG_DWORD ? value : -1;
    }

    // An outgoing message in the outbox, submitted unless told otherwise.
    Bytes queue(std::u16string const& address, bool proof, bool submit = true)
    {
        auto message = create(outbox(), { text_value(PR_SUBJECT, u"hi " + address),
                                              long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT) });
        SPropValue asked {};
        asked.ulPropTag = PR_PROOF_OF_DELIVERY_REQUESTED;
        asked.Value.b = proof ? 1 : 0;
        EXPECT_EQ(message->SetProps(1, &asked, nullptr), S_OK);
        set_recipient(message.get(), u"Bo", address);
        if (submit) {
            EXPECT_EQ(message->SubmitMessage(0), S_OK);
        }
        return entry_id_of(message.get());
    }
};

TEST_F(MapiPhoneTest, DeliveredMessagesAreListedOneLineEach)
{
    tool_lines({ "deliver", "--from", "+4915", "--name", "Ann Lee", "--text", "tab\there\nnew line \\ \xE2\x82\xAC",
        "--time", "1700000000123" });
    tool_lines({ "deliver", "--from", "12345", "--text", "no name" });

    auto lines = tool_lines({ "messages" });
    ASSERT_EQ(lines.size(), 2u);
    auto ids = contents(inbox());
    ASSERT_EQ(ids.size(), 2u);
    // The phone's local time: this phone's clock runs on UTC.
    EXPECT_EQ(lines[0],
        "inbox\t" + hex(ids[0]) + "\tunread\t2023-11-14 22:13:20\tAnn Lee <+4915>\ttab\\there\\nnew line \\\\ \xE2\x82\xAC");
    EXPECT_EQ(lines[1].rfind("inbox\t" + hex(ids[1]) + "\tunread\t", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("\t12345\tno name"), std::string::npos) << "without a name the number stands for it";

    // What the program reads of a delivered message.
    auto message = open(ids[0]);
    EXPECT_EQ(text_of(message.get(), PR_SENDER_NAME), u"Ann Lee");
    EXPECT_EQ(text_of(message.get(), PR_SENDER_EMAIL_ADDRESS), u"+4915");
    EXPECT_EQ(text_of(message.get(), PR_MESSAGE_CLASS), u"IPM.SMStext");
    EXPECT_EQ(long_of(message.get(), PR_MESSAGE_FLAGS), 0);

    EXPECT_TRUE(tool_lines({ "messages", "--folder", "sent" }).empty());
    EXPECT_EQ(test::run_tool(device.root(), { "messages", "--folder", "trash" }), 2);
    EXPECT_EQ(test::run_tool(device.root(), { "deliver", "--from", "1" }), 2) << "--text is required";
    EXPECT_EQ(test::run_tool(device.root(), { "deliver", "--from", "1", "--text", "t", "--time", "12x" }), 2);
    EXPECT_EQ(test::run_tool(device.root(), { "deliver", "--from", "1", "--text", "t", "--time", "9223372036854775807" }), 2)
        << "a time no FILETIME holds is an input error";
    EXPECT_EQ(contents(inbox()).size(), 2u);
}

TEST_F(MapiPhoneTest, ControlCharactersAndLoneSurrogatesAreEscaped)
{
    auto id = device::deliver_sms(u"1", u"", std::u16string(u"a\rb\x01" u"c\xD83D" u"d\u2028e\u0085"));
    auto lines = tool_lines({ "messages", "--folder", "inbox" });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), "a\\rb\\x01c\\ud83dd\\u2028e\\u0085");
    EXPECT_EQ(lines[0].find("inbox\t" + hex(id)), 0u);
}

TEST_F(MapiPhoneTest, TheTransportSendsOnlySubmittedOutboxMessages)
{
    auto submitted = queue(u"+1", false);
    auto waiting = queue(u"+2", false, false);

    auto lines = tool_lines({ "transport" });
    EXPECT_EQ(lines, std::vector<std::string> { "sent " + hex(submitted) });
    EXPECT_EQ(contents(outbox()), std::vector<Bytes> { waiting });
    EXPECT_EQ(contents(sent()), std::vector<Bytes> { submitted });
    auto message = open(submitted);
    EXPECT_EQ(long_of(message.get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_FROMME)) << "no longer unsent";

    auto listed = tool_lines({ "messages", "--folder", "sent" });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("\tunread,fromme\t"), std::string::npos) << "the flags by name";
    EXPECT_NE(listed[0].find("\tBo <+1>\thi +1"), std::string::npos) << listed[0];

    EXPECT_TRUE(tool_lines({ "transport" }).empty()) << "nothing is sent twice";
}

TEST_F(MapiPhoneTest, DeliveryReportsComeForMessagesThatAskForThem)
{
    auto asked = queue(u"+7912", true);
    auto not_asked = queue(u"+7913", false);

    auto lines = tool_lines({ "transport", "--reports" });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "sent " + hex(asked));
    EXPECT_EQ(lines[1], "sent " + hex(not_asked));
    auto reports = contents(inbox());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(lines[2], "report " + hex(reports[0]));

    auto report = open(reports[0]);
    EXPECT_EQ(text_of(report.get(), PR_MESSAGE_CLASS), u"REPORT.IPM.SMStext.DR");
    EXPECT_EQ(text_of(report.get(), PR_SUBJECT), u"Message to +7912 delivered");
    EXPECT_EQ(text_of(report.get(), PR_SENDER_EMAIL_ADDRESS), u"+7912");
    EXPECT_EQ(long_of(report.get(), PR_MESSAGE_FLAGS), 0) << "reports arrive unread";
    EXPECT_EQ(unread_count(), 1);
}

TEST_F(MapiPhoneTest, ParallelTransportsSendEachMessageOnceWithOneReport)
{
    constexpr int messages = 50;
    constexpr int transports = 4;
    std::set<std::string> queued;
    for (int i = 0; i < messages; ++i)
        queued.insert(hex(queue(u"+49" + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10), true)));

    // Started together, as two quick sends each start tmail.exe -RunInBKG.
    std::vector<std::string> outputs(transports);
    std::vector<int> codes(transports, -1);
    std::vector<std::thread> running;
    for (int t = 0; t < transports; ++t)
        running.emplace_back([&, t] { codes[t] = test::run_tool(device.root(), { "transport", "--reports" }, &outputs[t]); });
    for (auto& thread : running)
        thread.join();

    std::map<std::string, int> sent_lines;
    std::map<std::string, int> reported;
    for (int t = 0; t < transports; ++t) {
        EXPECT_EQ(codes[t], 0);
        std::istringstream lines(outputs[t]);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("sent ", 0) == 0)
                ++sent_lines[line.substr(5)];
            else if (line.rfind("report ", 0) == 0)
                ++reported[line.substr(7)];
        }
    }
    EXPECT_EQ(sent_lines.size(), queued.size());
    for (auto const& [id, times] : sent_lines) {
        EXPECT_EQ(times, 1) << id;
        EXPECT_EQ(queued.count(id), 1u) << id;
    }
    EXPECT_EQ(reported.size(), std::size_t(messages));
    EXPECT_TRUE(contents(outbox()).empty());
    EXPECT_EQ(contents(sent()).size(), std::size_t(messages));

    // One delivery report per message, each naming its own recipient.
    std::set<std::u16string> bodies;
    auto reports = contents(inbox());
    EXPECT_EQ(reports.size(), std::size_t(messages));
    for (auto const& id : reports)
        bodies.insert(text_of(open(id).get(), PR_SUBJECT));
    EXPECT_EQ(bodies.size(), std::size_t(messages));
    EXPECT_EQ(unread_count(), messages);
}

// A change whose count is not published (it fails, or the process is killed between the two)
// stands, and the next opening of the store counts again.
TEST_F(MapiPhoneTest, AnUnreadCountThatCannotBeMadeIsNotWrittenAndTheNextOpeningCountsAgain)
{
    tool_lines({ "deliver", "--from", "1", "--text", "a" });
    ASSERT_EQ(unread_count(), 1);
    auto message = open(contents(inbox())[0]);
    device::fail("messages.db:count_unread", 1);
    SPropValue read = long_value(PR_MESSAGE_FLAGS, MSGFLAG_READ);
    EXPECT_EQ(message->SetProps(1, &read, nullptr), S_OK) << "the flag is written";
    EXPECT_EQ(unread_count(), 1) << "no 0 written for a count that failed";
    device::fail("RegSetValueExW", 1);
    EXPECT_FALSE(device::deliver_sms(u"2", u"", u"b").empty()) << "the message is delivered";
    EXPECT_EQ(unread_count(), 1);
    message.reset();

    // Another process opens the store: two messages, one unread.
    EXPECT_EQ(tool_lines({ "messages", "--folder", "inbox" }).size(), 2u);
    EXPECT_EQ(unread_count(), 1);
    device::fail("RegSetValueExW", 1);
    ASSERT_FALSE(device::deliver_sms(u"3", u"", u"c").empty());
    EXPECT_EQ(unread_count(), 1);
    tool_lines({ "messages" });
    EXPECT_EQ(unread_count(), 2) << "counted again when the tool opened the store";
}

TEST_F(MapiPhoneTest, TmailRunInBackgroundSendsTheOutbox)
{
    auto submitted = queue(u"+1", true);
    std::string tmail = device.root() + "/tmail.exe";
    ASSERT_EQ(symlink(test::device_tool().c_str(), tmail.c_str()), 0);
    device::set_config("sms_delivery_reports", "1");

    // The tool started under the name tmail.exe is the phone's messaging program.
    std::string const tool = test::device_tool();
    setenv("PARVELA_DEVICE_TOOL", tmail.c_str(), 1);
    int code = test::run_tool(device.root(), { "-RunInBKG" });
    setenv("PARVELA_DEVICE_TOOL", tool.c_str(), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(contents(sent()), std::vector<Bytes> { submitted });
    EXPECT_EQ(contents(inbox()).size(), 1u) << "the configuration asks for delivery reports";
}

// The phone's messaging program started as a link would start it; whether it ran to its end.
bool run_tmail(char16_t const* parameters)
{
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = u"\\Windows\\tmail.exe";
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteEx(&info) || !info.hProcess)
        return false;
    bool const ended = WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0;
    CloseHandle(info.hProcess);
    return ended;
}

TEST_F(MapiPhoneTest, SubmittingWithoutRecipientsIsRefusedAndTheMessageStaysOpen)
{
    auto message = create(outbox(), { text_value(PR_SUBJECT, u"to nobody"), long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT) });
    EXPECT_EQ(message->SubmitMessage(0), MAPI_E_NO_RECIPIENTS);
    EXPECT_EQ(static_cast<std::uint32_t>(MAPI_E_NO_RECIPIENTS), 0x80040607u);

    // An empty list replaces the list: still nobody.
    set_recipient(message.get(), u"", u"");
    EXPECT_EQ(message->SubmitMessage(0), MAPI_E_NO_RECIPIENTS);
    auto stored = device::list_sms("outbox");
    ASSERT_TRUE(stored && stored->size() == 1u);
    EXPECT_FALSE(stored->front().submitted);
    tool_lines({ "transport" });
    EXPECT_TRUE(contents(sent()).empty()) << "nothing was sent";

    // The message is still open: given a recipient, it goes.
    set_recipient(message.get(), u"Bo", u"+1");
    EXPECT_EQ(message->SubmitMessage(0), S_OK);
    tool_lines({ "transport" });
    EXPECT_EQ(contents(sent()).size(), 1u);
}

TEST_F(MapiPhoneTest, TmailStartedWithALinkRecordsItAndSendsNothing)
{
    ASSERT_EQ(test::run_tool(device.root(), { "init", "--root", device.root() }), 0);
    auto submitted = queue(u"+1", false);
    EXPECT_TRUE(run_tmail(u"mailto:anna@example.com"));
    EXPECT_EQ(device::launched_log(), "\\\\Windows\\\\tmail.exe\tmailto:anna@example.com\n");
    EXPECT_EQ(contents(outbox()), std::vector<Bytes> { submitted });
    EXPECT_TRUE(contents(sent()).empty());
}

TEST_F(MapiPhoneTest, HeldTransportRecordsItsStartAndLeavesTheOutboxToTheTransportVerb)
{
    ASSERT_EQ(test::run_tool(device.root(), { "init", "--root", device.root() }), 0);
    auto submitted = queue(u"+1", false);
    device::set_config("sms_transport", "hold");
    EXPECT_TRUE(run_tmail(u"-RunInBKG"));
    EXPECT_EQ(device::launched_log(), "\\\\Windows\\\\tmail.exe\t-RunInBKG\n");
    EXPECT_EQ(contents(outbox()), std::vector<Bytes> { submitted }) << "held";

    tool_lines({ "transport" });
    EXPECT_EQ(contents(sent()), std::vector<Bytes> { submitted });
    EXPECT_TRUE(contents(outbox()).empty());

    device::set_config("sms_transport", "send");
    auto second = queue(u"+2", false);
    EXPECT_TRUE(run_tmail(u"-RunInBKG"));
    EXPECT_EQ(contents(sent()).size(), 2u) << "sent again once the hold is lifted";
}

TEST_F(MapiPhoneTest, TheUnreadCountFollowsTheInbox)
{
    EXPECT_EQ(unread_count(), -1);
    tool_lines({ "deliver", "--from", "1", "--text", "a" });
    EXPECT_EQ(unread_count(), 1);
    tool_lines({ "deliver", "--from", "2", "--text", "b" });
    EXPECT_EQ(unread_count(), 2);

    auto ids = contents(inbox());
    auto first = open(ids[0]);
    SPropValue read = long_value(PR_MESSAGE_FLAGS, MSGFLAG_READ);
    ASSERT_EQ(first->SetProps(1, &read, nullptr), S_OK);
    EXPECT_EQ(unread_count(), 1);

    SBinary second { static_cast<ULONG>(ids[1].size()), ids[1].data() };
    ENTRYLIST list { 1, &second };
    ASSERT_EQ(inbox()->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    EXPECT_EQ(unread_count(), 0);

    // Outgoing messages are not the inbox's.
    queue(u"+5", false);
    EXPECT_EQ(unread_count(), 0);
}

TEST_F(MapiPhoneTest, FailureSwitchesFailTheirCallOnly)
{
    device::fail("MAPILogonEx", 1);
    IMAPISession* session = nullptr;
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(session, nullptr);
    EXPECT_TRUE(log_on()) << "the switch was for one call";

    device::fail("folder:sent");
    EXPECT_FALSE(open_folder(store(), PR_IPM_SENTMAIL_ENTRYID));
    EXPECT_TRUE(open_folder(store(), PR_IPM_OUTBOX_ENTRYID));
    device::clear_failures();
    EXPECT_TRUE(open_folder(store(), PR_IPM_SENTMAIL_ENTRYID));

    device::deliver_sms(u"1", u"", u"x");
    device::reset_call_counts();
    device::fail("IMAPITable::QueryRows", 1);
    IMAPITable* raw_table = nullptr;
    ASSERT_EQ(inbox()->GetContentsTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    SRowSet* rows = nullptr;
    EXPECT_EQ(table->QueryRows(10, 0, &rows), MAPI_E_CALL_FAILED);
    EXPECT_EQ(rows, nullptr);
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 1u);
    FreeProws(rows);
    EXPECT_EQ(device::call_count("IMAPITable::QueryRows"), 2u);
    EXPECT_EQ(device::call_count("IMAPIFolder::GetContentsTable"), 1u);

    device::fail("IMAPITable::PR_ENTRYID", 1);
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->aRow[0].lpProps[0].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_ENTRYID)));
    FreeProws(rows);
}

} // namespace
