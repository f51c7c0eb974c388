#include "mapi_fixture.h"

#include "device/mapi/entry_id.h"

#include <device/control.h>
#include <device/time.h>

#include <algorithm>

using namespace mapi_test;

namespace {

class MapiStoreTest : public MapiTest { };

std::vector<Bytes> deliver_many(int count)
{
    std::vector<Bytes> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(device::deliver_sms(u"+100" + std::u16string(1, u'0' + i % 10), u"", u"text"));
    return ids;
}

TEST_F(MapiStoreTest, TheStoreTableListsEveryStoreAndTheSmsStoreHasItsFolders)
{
    IMAPITable* raw_table = nullptr;
    auto session = log_on();
    ASSERT_EQ(session->GetMsgStoresTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    ULONG rows = 0;
    ASSERT_EQ(table->GetRowCount(0, &rows), S_OK);
    EXPECT_EQ(rows, 2u);

    SPropTagArray* tags = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(6)), reinterpret_cast<void**>(&tags)), S_OK);
    tags->cValues = 6;
    ULONG const wanted[] = { PR_DISPLAY_NAME, PR_CE_IPM_INBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID,
        PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_IPM_SUBTREE_ENTRYID };
    std::copy(std::begin(wanted), std::end(wanted), tags->aulPropTag);
    ULONG count = 0;
    SPropValue* raw = nullptr;
    EXPECT_EQ(store()->GetProps(tags, MAPI_UNICODE, &count, &raw), S_OK);
    MAPIFreeBuffer(tags);
    Values values(raw);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(std::u16string(values.get()[0].Value.lpszW), u"SMS");
    std::vector<Bytes> folders;
    for (ULONG i = 1; i < count; ++i) {
        ASSERT_EQ(values.get()[i].ulPropTag, wanted[i]);
        auto const& bin = values.get()[i].Value.bin;
        folders.emplace_back(bin.lpb, bin.lpb + bin.cb);
    }
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::unique(folders.begin(), folders.end()), folders.end()) << "each folder has its own entry id";
}

TEST_F(MapiStoreTest, EntryIdsAreStableAcrossProcessesAndNeverReused)
{
    std::string out;
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+1", "--text", "one" }, &out), 0);
    std::string first = out;
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+2", "--text", "two" }, &out), 0);
    std::string second = out;

    auto ids = contents(inbox());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(first, "delivered " + hex(ids[0]) + "\n");
    EXPECT_EQ(second, "delivered " + hex(ids[1]) + "\n");

    // The newest message goes; the next one must not get its id back.
    SBinary doomed { static_cast<ULONG>(ids[1].size()), ids[1].data() };
    ENTRYLIST list { 1, &doomed };
    ASSERT_EQ(inbox()->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+3", "--text", "three" }, &out), 0);
    auto after = contents(inbox());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], ids[0]);
    EXPECT_NE(after[1], ids[1]);
    EXPECT_EQ(out, "delivered " + hex(after[1]) + "\n");

    // A new connection (as after a restart) reads the same ids.
    device::set_root(device.root());
    auto session = log_on();
    auto store = open_sms_store(session.get());
    auto reopened = open_folder(store.get(), PR_CE_IPM_INBOX_ENTRYID);
    EXPECT_EQ(contents(reopened.get()), after);
}

TEST_F(MapiStoreTest, ContentsTablePagesSeeksAndKeepsItsSnapshot)
{
    auto ids = deliver_many(25);
    IMAPITable* raw_table = nullptr;
    ASSERT_EQ(inbox()->GetContentsTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 25u);

    auto query = [&](LONG rows) {
        SRowSet* raw = nullptr;
        EXPECT_EQ(table->QueryRows(rows, 0, &raw), S_OK);
        Rows set(raw);
        std::vector<Bytes> got;
        for (ULONG i = 0; set && i < set->cRows; ++i) {
            EXPECT_EQ(set->aRow[i].lpProps[0].ulPropTag, PR_ENTRYID);
            auto const& id = set->aRow[i].lpProps[0].Value.bin;
            got.emplace_back(id.lpb, id.lpb + id.cb);
        }
        return got;
    };

    // Pages continue where the last one ended.
    auto first = query(10);
    auto second = query(10);
    auto third = query(10);
    EXPECT_EQ(first, std::vector<Bytes>(ids.begin(), ids.begin() + 10));
    EXPECT_EQ(second, std::vector<Bytes>(ids.begin() + 10, ids.begin() + 20));
    EXPECT_EQ(third, std::vector<Bytes>(ids.begin() + 20, ids.end()));
    EXPECT_TRUE(query(10).empty());

    LONG sought = -1;
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 7, &sought), S_OK);
    EXPECT_EQ(sought, 7);
    EXPECT_EQ(query(2), std::vector<Bytes>(ids.begin() + 7, ids.begin() + 9));

    // Past the end succeeds, stops at the end, and leaves nothing to read.
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 40, &sought), S_OK);
    EXPECT_EQ(sought, 25);
    EXPECT_TRUE(query(10).empty());
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 1000, nullptr), S_OK);
    EXPECT_TRUE(query(1).empty());

    // The table keeps the folder as it was: what arrives or moves in later is not in it, and what
    // moves out or is deleted stays (a deleted message's entry id no longer opens).
    auto outbox_message = create(outbox(), {});
    auto moved_in = entry_id_of(outbox_message.get());
    outbox_message.reset();
    auto late = device::deliver_sms(u"+9", u"", u"late");
    SBinary doomed { static_cast<ULONG>(ids[0].size()), ids[0].data() };
    ENTRYLIST list { 1, &doomed };
    ASSERT_EQ(inbox()->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    ASSERT_TRUE(device::move_sms(moved_in, "inbox"));
    ASSERT_TRUE(device::move_sms(ids[1], "sent"));
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
        EXPECT_EQ(count, 25u);
        ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        EXPECT_EQ(query(100), ids);
    }
    EXPECT_FALSE(open(ids[0]));

    // A table made now sees the folder as it is now, in id order.
    std::vector<Bytes> now(ids.begin() + 2, ids.end());
    now.insert(now.begin(), moved_in);
    now.push_back(late);
    std::sort(now.begin(), now.end(), [](Bytes const& a, Bytes const& b) {
        return device::mapi::parse_entry_id(a.data(), a.size())->id < device::mapi::parse_entry_id(b.data(), b.size())->id;
    });
    EXPECT_EQ(contents(inbox()), now);
    EXPECT_EQ(contents(sent()), std::vector<Bytes> { ids[1] });
}

TEST_F(MapiStoreTest, MissingPropertiesComeBackAsErrorValues)
{
    std::u16string const body = u"hello";
    auto message = create(inbox(), { text_value(PR_SUBJECT, body) });
    SPropTagArray* tags = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(3)), reinterpret_cast<void**>(&tags)), S_OK);
    tags->cValues = 3;
    tags->aulPropTag[0] = PR_SUBJECT;
    tags->aulPropTag[1] = PR_SENDER_NAME;
    tags->aulPropTag[2] = PR_MESSAGE_DELIVERY_TIME;
    ULONG count = 0;
    SPropValue* raw = nullptr;
    EXPECT_EQ(message->GetProps(tags, MAPI_UNICODE, &count, &raw), MAPI_W_ERRORS_RETURNED);
    MAPIFreeBuffer(tags);
    Values values(raw);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(values.get()[0].ulPropTag, PR_SUBJECT);
    EXPECT_EQ(std::u16string(values.get()[0].Value.lpszW), body);
    ULONG const missing[] = { PR_SENDER_NAME, PR_MESSAGE_DELIVERY_TIME };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(values.get()[i + 1].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(missing[i])));
        EXPECT_EQ(values.get()[i + 1].Value.err, MAPI_E_NOT_FOUND);
    }
}

TEST_F(MapiStoreTest, TextComesBackUnitForUnit)
{
    std::u16string const texts[] = {
        u"plain",
        std::u16string(u"lone high \xD800 surrogate"),
        std::u16string(u"lone low \xDC01 at the end \xDFFF"),
        u"pair \U0001F600 and \u00e9\u4e2d",
        u"it's \"quoted\"'); DROP TABLE messages; --",
        u"100% _like_ ? ?1 :name @x",
        u"",
    };
    std::vector<Bytes> ids;
    for (auto const& text : texts) {
        auto message = create(inbox(), { text_value(PR_SUBJECT, text), text_value(PR_SENDER_NAME, text) });
        ids.push_back(entry_id_of(message.get()));
    }
    // Read back through freshly opened messages, after every write.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto message = open(ids[i]);
        ASSERT_TRUE(message);
        EXPECT_EQ(text_of(message.get(), PR_SUBJECT), texts[i]) << i;
        EXPECT_EQ(text_of(message.get(), PR_SENDER_NAME), texts[i]) << i;
    }
    EXPECT_EQ(contents(inbox()).size(), ids.size()) << "the store's tables are intact";
}

TEST_F(MapiStoreTest, WritesAreImmediateEvenWithoutModifyAccess)
{
    auto created = create(inbox(), { long_value(PR_MESSAGE_FLAGS, 0) });
    auto id = entry_id_of(created.get());
    created.reset();

    auto read_only = open(id, 0);
    SPropValue flags = long_value(PR_MESSAGE_FLAGS, MSGFLAG_READ);
    ASSERT_EQ(read_only->SetProps(1, &flags, nullptr), S_OK);
    EXPECT_EQ(long_of(read_only.get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_READ));

    // No SaveChanges: another session and another process see it at once.
    auto session = log_on();
    auto store = open_sms_store(session.get());
    IUnknown* object = nullptr;
    ULONG type = 0;
    ASSERT_EQ(store->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<ENTRYID*>(id.data()), nullptr, 0, &type, &object), S_OK);
    Ref<IMessage> other(static_cast<IMessage*>(object));
    EXPECT_EQ(long_of(other.get(), PR_MESSAGE_FLAGS), LONG(MSGFLAG_READ));
    std::string out;
    ASSERT_EQ(test::run_tool(device.root(), { "messages", "--folder", "inbox" }, &out), 0);
    EXPECT_NE(out.find("\t" + hex(id) + "\tread\t"), std::string::npos) << out;
}

TEST_F(MapiStoreTest, NewMessagesCarryTheirCreationTime)
{
    FILETIME before_ft {};
    SYSTEMTIME now {};
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &before_ft);
    auto message = create(outbox(), {});
    SPropTagArray tags { 1, { PR_LAST_MODIFICATION_TIME } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    ASSERT_EQ(message->GetProps(&tags, 0, &count, &raw), S_OK);
    Values values(raw);
    auto ticks = [](FILETIME const& t) { return static_cast<std::int64_t>(std::uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime); };
    auto age = ticks(values->Value.ft) - ticks(before_ft);
    EXPECT_GE(age, -10'000'000) << "within a second of the call";
    EXPECT_LE(age, 600'000'000);
}

TEST_F(MapiStoreTest, NamedPropertiesAreMadeOnceAndSharedBySessions)
{
    auto message = create(outbox(), {});
    GUID set = PS_MAPI;
    MAPINAMEID name {};
    name.lpguid = &set;
    name.ulKind = MNID_STRING;
    name.Kind.lpwstrName = const_cast<LPWSTR>(u"SMS:Unicode");
    MAPINAMEID* names[] = { &name };

    auto lookup = [&](IMAPIProp* object, ULONG flags, HRESULT expected) {
        SPropTagArray* tags = nullptr;
        EXPECT_EQ(object->GetIDsFromNames(1, names, flags, &tags), expected);
        ULONG tag = tags ? tags->aulPropTag[0] : 0;
        MAPIFreeBuffer(tags);
        return tag;
    };
    EXPECT_EQ(PROP_TYPE(lookup(message.get(), 0, MAPI_W_ERRORS_RETURNED)), PT_ERROR) << "unknown without MAPI_CREATE";
    ULONG made = lookup(message.get(), MAPI_CREATE, S_OK);
    EXPECT_GE(PROP_ID(made), 0x8000u);
    EXPECT_EQ(lookup(message.get(), MAPI_CREATE, S_OK), made);

    auto session = log_on();
    auto store = open_sms_store(session.get());
    EXPECT_EQ(lookup(store.get(), 0, S_OK), made);

    SPropValue value {};
    value.ulPropTag = PROP_TAG(PT_BOOLEAN, PROP_ID(made));
    value.Value.b = 1;
    ASSERT_EQ(message->SetProps(1, &value, nullptr), S_OK);
    auto reopened = open(entry_id_of(message.get()));
    SPropTagArray tags { 1, { value.ulPropTag } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    ASSERT_EQ(reopened->GetProps(&tags, 0, &count, &raw), S_OK);
    Values values(raw);
    EXPECT_EQ(values->Value.b, 1);
}

TEST_F(MapiStoreTest, RecipientsKeepTheirOrderAndValues)
{
    auto message = create(outbox(), {});
    std::u16string const names[] = { u"Ann", u"" };
    std::u16string const addresses[] = { u"+111", u"+222" };
    ADRLIST* list = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(2)), reinterpret_cast<void**>(&list)), S_OK);
    list->cEntries = 2;
    std::vector<SPropValue> entries[2];
    for (int i = 0; i < 2; ++i) {
        entries[i] = { long_value(PR_RECIPIENT_TYPE, MAPI_TO), text_value(PR_DISPLAY_NAME, names[i]),
            text_value(PR_EMAIL_ADDRESS, addresses[i]) };
        list->aEntries[i] = ADRENTRY { 0, 3, entries[i].data() };
    }
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
    MAPIFreeBuffer(list);

    auto reopened = open(entry_id_of(message.get()));
    IMAPITable* raw_table = nullptr;
    ASSERT_EQ(reopened->GetRecipientTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    for (int i = 0; i < 3; ++i) {
        SRowSet* raw = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &raw), S_OK);
        Rows rows(raw);
        if (i == 2) {
            EXPECT_EQ(rows->cRows, 0u);
            break;
        }
        ASSERT_EQ(rows->cRows, 1u);
        std::u16string name;
        std::u16string address;
        for (ULONG c = 0; c < rows->aRow[0].cValues; ++c) {
            auto const& value = rows->aRow[0].lpProps[c];
            if (value.ulPropTag == PR_DISPLAY_NAME)
                name = value.Value.lpszW;
            if (value.ulPropTag == PR_EMAIL_ADDRESS)
                address = value.Value.lpszW;
        }
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(address, addresses[i]);
    }
}

TEST_F(MapiStoreTest, ModifyRecipientsReplacesTheWholeList)
{
    auto message = create(outbox(), {});
    auto set = [&](ULONG flags, std::vector<std::u16string> const& addresses) {
        ADRLIST* list = nullptr;
        EXPECT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(addresses.size())), reinterpret_cast<void**>(&list)), S_OK);
        std::vector<std::vector<SPropValue>> values;
        for (auto const& address : addresses)
            values.push_back({ long_value(PR_RECIPIENT_TYPE, MAPI_TO), text_value(PR_EMAIL_ADDRESS, address) });
        list->cEntries = static_cast<ULONG>(addresses.size());
        for (std::size_t i = 0; i < addresses.size(); ++i)
            list->aEntries[i] = ADRENTRY { 0, 2, values[i].data() };
        HRESULT result = message->ModifyRecipients(flags, list);
        MAPIFreeBuffer(list);
        return result;
    };
    auto addresses = [&] {
        IMAPITable* raw_table = nullptr;
        EXPECT_EQ(message->GetRecipientTable(0, &raw_table), S_OK);
        Ref<IMAPITable> table(raw_table);
        SRowSet* raw = nullptr;
        EXPECT_EQ(table->QueryRows(10, 0, &raw), S_OK);
        Rows rows(raw);
        std::vector<std::u16string> found;
        for (ULONG i = 0; i < rows->cRows; ++i)
            found.push_back(rows->aRow[i].lpProps[2].Value.lpszW);
        return found;
    };
    using Texts = std::vector<std::u16string>;
    constexpr ULONG modify = 0x4; // MODRECIP_MODIFY, which the program never uses
    ASSERT_EQ(set(MODRECIP_ADD, { u"+1", u"+2" }), S_OK);
    EXPECT_EQ(addresses(), (Texts { u"+1", u"+2" }));
    // Other flags beside MODRECIP_ADD change nothing: the list given is the list.
    ASSERT_EQ(set(MODRECIP_ADD | modify, { u"+3" }), S_OK);
    EXPECT_EQ(addresses(), (Texts { u"+3" }));
    EXPECT_EQ(set(modify, { u"+4" }), MAPI_E_NO_SUPPORT);
    EXPECT_EQ(addresses(), (Texts { u"+3" }));
}

TEST_F(MapiStoreTest, CreateMessageAsksForTheInterfaceFirst)
{
    IMessage* made = reinterpret_cast<IMessage*>(1);
    EXPECT_EQ(inbox()->CreateMessage(&IID_IMAPITable, 0, &made), MAPI_E_INTERFACE_NOT_SUPPORTED);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(contents(inbox()).empty()) << "no bare message is left behind";
    ASSERT_EQ(inbox()->CreateMessage(&IID_IMessage, 0, &made), S_OK);
    Ref<IMessage> message(made);
    EXPECT_EQ(contents(inbox()).size(), 1u);
}

TEST_F(MapiStoreTest, FreeBufferTakesBackOnlyItsOwnBuffers)
{
    auto before = device::mapi_live_buffers();
    void* buffer = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(16, &buffer), S_OK);
    // Memory of its own kind that MAPIAllocateBuffer did not hand out, a pointer inside a buffer,
    // and one already freed are refused without being read.
    auto foreign = std::make_unique<std::uint64_t[]>(4);
    EXPECT_EQ(MAPIFreeBuffer(foreign.get() + 2), ULONG(MAPI_E_INVALID_PARAMETER));
    EXPECT_EQ(MAPIFreeBuffer(static_cast<char*>(buffer) + 8), ULONG(MAPI_E_INVALID_PARAMETER));
    EXPECT_EQ(device::mapi_live_buffers(), before + 1);
    EXPECT_EQ(MAPIFreeBuffer(buffer), 0u);
    EXPECT_EQ(MAPIFreeBuffer(buffer), ULONG(MAPI_E_INVALID_PARAMETER));
    EXPECT_EQ(MAPIFreeBuffer(nullptr), 0u);
    EXPECT_EQ(device::mapi_live_buffers(), before);

    // Many at once, freed in another order and then some again: each is known until it is freed.
    std::vector<void*> many(5000);
    for (auto& one : many)
        ASSERT_EQ(MAPIAllocateBuffer(8, &one), S_OK);
    for (std::size_t i = 0; i < many.size(); i += 2)
        EXPECT_EQ(MAPIFreeBuffer(many[i]), 0u);
    for (std::size_t i = 0; i < many.size(); i += 2)
        ASSERT_EQ(MAPIAllocateBuffer(8, &many[i]), S_OK);
    for (auto it = many.rbegin(); it != many.rend(); ++it)
        EXPECT_EQ(MAPIFreeBuffer(*it), 0u);
    EXPECT_EQ(MAPIFreeBuffer(many.front()), ULONG(MAPI_E_INVALID_PARAMETER));
    EXPECT_EQ(device::mapi_live_buffers(), before);
}

TEST_F(MapiStoreTest, AStoreThatCannotBeReadFailsWithItsResult)
{
    deliver_many(2);
    IMAPITable* raw_table = nullptr;
    ASSERT_EQ(inbox()->GetContentsTable(0, &raw_table), S_OK);
    Ref<IMAPITable> table(raw_table);
    device::fail("messages.db:message_ids", 1);
    SRowSet* rows = reinterpret_cast<SRowSet*>(1);
    EXPECT_EQ(table->QueryRows(10, 0, &rows), MAPI_E_CALL_FAILED) << "not an empty end of table";
    EXPECT_EQ(rows, nullptr);
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    EXPECT_EQ(rows->cRows, 2u);
    FreeProws(rows);

    auto message = create(outbox(), {});
    IMAPITable* first = nullptr;
    ASSERT_EQ(message->GetRecipientTable(0, &first), S_OK);
    first->Release();
    device::fail("messages.db:recipients", 1);
    IMAPITable* second = reinterpret_cast<IMAPITable*>(1);
    EXPECT_EQ(message->GetRecipientTable(0, &second), MAPI_E_CALL_FAILED) << "not a table without recipients";
    EXPECT_EQ(second, nullptr);
}

TEST_F(MapiStoreTest, DeletingTouchesOnlyThatFoldersMessages)
{
    auto in_inbox = deliver_many(2);
    auto draft = create(outbox(), {});
    auto outbox_id = entry_id_of(draft.get());
    draft.reset();

    SBinary entries[] = { { static_cast<ULONG>(in_inbox[0].size()), in_inbox[0].data() },
        { static_cast<ULONG>(outbox_id.size()), outbox_id.data() } };
    ENTRYLIST list { 2, entries };
    EXPECT_EQ(inbox()->DeleteMessages(&list, 0, nullptr, 0), MAPI_W_PARTIAL_COMPLETION);
    EXPECT_EQ(contents(inbox()), std::vector<Bytes> { in_inbox[1] });
    EXPECT_EQ(contents(outbox()), std::vector<Bytes> { outbox_id });
    EXPECT_FALSE(open(in_inbox[0])) << "a deleted message cannot be opened";
}

TEST_F(MapiStoreTest, ObjectsCountTheirReferencesAndAnswerTheirInterfaces)
{
    IMAPIFolder* folder = inbox();
    EXPECT_EQ(folder->AddRef(), 2u);
    EXPECT_EQ(folder->Release(), 1u);

    void* as_prop = nullptr;
    ASSERT_EQ(folder->QueryInterface(IID_IMAPIProp, &as_prop), S_OK);
    EXPECT_EQ(as_prop, static_cast<IMAPIProp*>(folder));
    static_cast<IUnknown*>(as_prop)->Release();
    void* as_table = reinterpret_cast<void*>(1);
    EXPECT_EQ(folder->QueryInterface(IID_IMAPITable, &as_table), MAPI_E_INTERFACE_NOT_SUPPORTED);
    EXPECT_EQ(as_table, nullptr);

    auto before = device::mapi_live_objects();
    {
        auto message = create(inbox(), {});
        EXPECT_EQ(device::mapi_live_objects(), before + 1);
    }
    EXPECT_EQ(device::mapi_live_objects(), before);
}

} // namespace
