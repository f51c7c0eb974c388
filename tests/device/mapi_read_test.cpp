// Reading through the message store: row counts follow every change, a store opens only its own
// messages, and recipient rows carry their row numbers.
#include "mapi_fixture.h"

#include <device/control.h>

#include <functional>

using namespace mapi_test;

namespace {

class MapiReadTest : public MapiTest {
protected:
    static ULONG row_count(IMAPITable* table)
    {
        ULONG count = 0;
        EXPECT_EQ(table->GetRowCount(0, &count), S_OK);
        return count;
    }

    // The row count of a new contents table of the folder.
    static ULONG row_count(IMAPIFolder* folder)
    {
        IMAPITable* raw_table = nullptr;
        if (folder->GetContentsTable(0, &raw_table) != S_OK)
            return ULONG(-1);
        Ref<IMAPITable> table(raw_table);
        return row_count(table.get());
    }

    static ULONG listed(const char* folder) { return static_cast<ULONG>(device::list_sms(folder)->size()); }

    void submit_one()
    {
        auto message = create(outbox(), { long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT) });
        set_recipient(message.get(), u"", u"+1");
        ASSERT_EQ(message->SubmitMessage(0), S_OK);
    }
};

TEST_F(MapiReadTest, RowCountsFollowEveryChange)
{
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    Change const changes[] = {
        { "nothing", [] {} },
        { "delivered here", [] { device::deliver_sms(u"+1", u"", u"one"); } },
        { "delivered by another process",
            [this] { ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+2", "--text", "two" }), 0); } },
        { "deleted",
            [this] {
                auto ids = contents(inbox());
                SBinary doomed { static_cast<ULONG>(ids[0].size()), ids[0].data() };
                ENTRYLIST list { 1, &doomed };
                ASSERT_EQ(inbox()->DeleteMessages(&list, 0, nullptr, 0), S_OK);
            } },
        { "submitted", [this] { submit_one(); } },
        { "sent here", [] { ASSERT_TRUE(device::run_transport(false)); } },
        { "submitted again", [this] { submit_one(); } },
        { "sent by another process", [this] { ASSERT_EQ(test::run_tool(device.root(), { "transport" }), 0); } },
    };
    for (auto const& change : changes) {
        change.make();
        EXPECT_EQ(row_count(inbox()), listed("inbox")) << change.what;
        EXPECT_EQ(row_count(outbox()), listed("outbox")) << change.what;
        EXPECT_EQ(row_count(sent()), listed("sent")) << change.what;
    }
    EXPECT_EQ(listed("inbox"), 1u);
    EXPECT_EQ(listed("sent"), 2u);
}

TEST_F(MapiReadTest, EachTableCountsItsOwnSnapshot)
{
    device::deliver_sms(u"+1", u"", u"one");
    IMAPITable* raw_older = nullptr;
    ASSERT_EQ(inbox()->GetContentsTable(0, &raw_older), S_OK);
    Ref<IMAPITable> older(raw_older);
    EXPECT_EQ(row_count(older.get()), 1u);

    device::deliver_sms(u"+2", u"", u"two");
    IMAPITable* raw_newer = nullptr;
    ASSERT_EQ(inbox()->GetContentsTable(0, &raw_newer), S_OK);
    Ref<IMAPITable> newer(raw_newer);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(row_count(newer.get()), 2u);
        EXPECT_EQ(row_count(older.get()), 1u) << "the later message is not in the older table";
    }
}

TEST_F(MapiReadTest, AStoreOpensOnlyItsOwnMessages)
{
    auto session = log_on();
    ASSERT_TRUE(session);
    auto other = open_store(session.get(), u"ActiveSync");
    ASSERT_TRUE(other);
    auto other_inbox = open_folder(other.get(), PR_CE_IPM_INBOX_ENTRYID);
    ASSERT_TRUE(other_inbox);
    std::u16string const body = u"synchronised";
    auto made = create(other_inbox.get(), { text_value(PR_SUBJECT, body) });
    auto id = entry_id_of(made.get());
    made.reset();

    EXPECT_FALSE(open(id)) << "the SMS store does not open the other store's message";
    IUnknown* object = nullptr;
    ULONG type = 0;
    ASSERT_EQ(other->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<ENTRYID*>(id.data()), nullptr, 0, &type,
                  &object),
        S_OK);
    Ref<IMessage> message(static_cast<IMessage*>(object));
    EXPECT_EQ(type, MAPI_MESSAGE);
    EXPECT_EQ(text_of(message.get(), PR_SUBJECT), body);
}

TEST_F(MapiReadTest, RecipientRowsStartWithTheirRowNumberInEveryTable)
{
    auto message = create(outbox(), {});
    std::u16string const addresses[] = { u"+1", u"+2", u"+3" };
    ADRLIST* list = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(3)), reinterpret_cast<void**>(&list)), S_OK);
    std::vector<SPropValue> values[3];
    list->cEntries = 3;
    for (int i = 0; i < 3; ++i) {
        values[i] = { long_value(PR_RECIPIENT_TYPE, MAPI_TO), text_value(PR_EMAIL_ADDRESS, addresses[i]) };
        list->aEntries[i] = ADRENTRY { 0, 2, values[i].data() };
    }
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
    MAPIFreeBuffer(list);

    // The message as made and as opened anew; each asked for two tables.
    auto reopened = open(entry_id_of(message.get()));
    ASSERT_TRUE(reopened);
    for (IMessage* object : { message.get(), reopened.get() }) {
        for (int table_number = 0; table_number < 2; ++table_number) {
            IMAPITable* raw_table = nullptr;
            ASSERT_EQ(object->GetRecipientTable(0, &raw_table), S_OK);
            Ref<IMAPITable> table(raw_table);
            ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 1, nullptr), S_OK);
            SRowSet* raw_rows = nullptr;
            ASSERT_EQ(table->QueryRows(10, 0, &raw_rows), S_OK);
            Rows rows(raw_rows);
            ASSERT_EQ(rows->cRows, 2u) << "table " << table_number;
            for (ULONG i = 0; i < rows->cRows; ++i) {
                SRow const& row = rows->aRow[i];
                ASSERT_EQ(row.cValues, 3u);
                EXPECT_EQ(row.lpProps[0].ulPropTag, PR_ROWID);
                EXPECT_EQ(row.lpProps[0].Value.l, LONG(i + 1));
                EXPECT_EQ(row.lpProps[2].ulPropTag, PR_EMAIL_ADDRESS);
                EXPECT_EQ(std::u16string(row.lpProps[2].Value.lpszW), addresses[i + 1]);
            }
        }
    }
}

} // namespace
