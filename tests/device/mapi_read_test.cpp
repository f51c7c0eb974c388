// Reading through the message store: a store opens only its own messages, and recipient rows
// carry their row numbers.
#include "mapi_fixture.h"

using namespace mapi_test;

namespace {

class MapiReadTest : public MapiTest { };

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

TEST_F(MapiReadTest, RecipientRowsStartWithTheirRowNumber)
{
    auto message = create(outbox(), {});
    std::u16string const addresses[] = { u"+1", u"+2", u"+3" };
    for (auto const& address : addresses) {
        // One at a time: each call adds after the ones before.
        ADRLIST* list = nullptr;
        ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<void**>(&list)), S_OK);
        SPropValue values[] = { long_value(PR_RECIPIENT_TYPE, MAPI_TO), text_value(PR_EMAIL_ADDRESS, address) };
        list->cEntries = 1;
        list->aEntries[0] = ADRENTRY { 0, 2, values };
        EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
        MAPIFreeBuffer(list);
    }

    IMAPITable* raw_table = nullptr;
    ASSERT_EQ(message->GetRecipientTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 1, nullptr), S_OK);
    SRowSet* raw_rows = nullptr;
    ASSERT_EQ(table->QueryRows(10, 0, &raw_rows), S_OK);
    Rows rows(raw_rows);
    ASSERT_EQ(rows->cRows, 2u);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        SRow const& row = rows->aRow[i];
        ASSERT_EQ(row.cValues, 3u);
        EXPECT_EQ(row.lpProps[0].ulPropTag, PR_ROWID);
        EXPECT_EQ(row.lpProps[0].Value.l, LONG(i + 1));
        EXPECT_EQ(row.lpProps[2].ulPropTag, PR_EMAIL_ADDRESS);
        EXPECT_EQ(std::u16string(row.lpProps[2].Value.lpszW), addresses[i + 1]);
    }
}

} // namespace
