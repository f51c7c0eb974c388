#include "mapi_fixture.h"

namespace mapi_test {

SPropValue text_value(ULONG tag, std::u16string const& text)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.lpszW = const_cast<LPWSTR>(text.c_str());
    return value;
}

SPropValue long_value(ULONG tag, LONG number)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.l = number;
    return value;
}

void MapiTest::SetUp()
{
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    m_session = log_on();
    ASSERT_TRUE(m_session);
    m_store = open_sms_store(m_session.get());
    ASSERT_TRUE(m_store);
    m_inbox = open_folder(m_store.get(), PR_CE_IPM_INBOX_ENTRYID);
    m_outbox = open_folder(m_store.get(), PR_IPM_OUTBOX_ENTRYID);
    m_sent = open_folder(m_store.get(), PR_IPM_SENTMAIL_ENTRYID);
    ASSERT_TRUE(m_inbox && m_outbox && m_sent);
}

void MapiTest::TearDown()
{
    m_sent.reset();
    m_outbox.reset();
    m_inbox.reset();
    m_store.reset();
    m_session.reset();
    MAPIUninitialize();
    EXPECT_EQ(device::mapi_live_objects(), 0u) << "a MAPI object was not released";
    EXPECT_EQ(device::mapi_live_buffers(), 0u) << "a MAPI buffer was not freed";
}

Ref<IMAPISession> MapiTest::log_on()
{
    IMAPISession* session = nullptr;
    if (MAPILogonEx(0, nullptr, nullptr, 0, &session) != S_OK)
        return nullptr;
    return Ref<IMAPISession>(session);
}

Ref<IMsgStore> MapiTest::open_sms_store(IMAPISession* session) { return open_store(session, u"SMS"); }

Ref<IMsgStore> MapiTest::open_store(IMAPISession* session, std::u16string const& name)
{
    IMAPITable* raw_table = nullptr;
    if (session->GetMsgStoresTable(0, &raw_table) != S_OK)
        return nullptr;
    Ref<IMAPITable> table(raw_table);
    SRowSet* raw_rows = nullptr;
    if (table->QueryRows(10, 0, &raw_rows) != S_OK)
        return nullptr;
    Rows rows(raw_rows);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        SRow const& row = rows->aRow[i];
        if (row.cValues < 2 || std::u16string(row.lpProps[1].Value.lpszW) != name)
            continue;
        IMsgStore* store = nullptr;
        auto const& id = row.lpProps[0].Value.bin;
        if (session->OpenMsgStore(0, id.cb, reinterpret_cast<ENTRYID*>(id.lpb), nullptr, 0, &store) != S_OK)
            return nullptr;
        return Ref<IMsgStore>(store);
    }
    return nullptr;
}

Ref<IMAPIFolder> MapiTest::open_folder(IMsgStore* store, ULONG tag)
{
    SPropTagArray tags { 1, { tag } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    if (store->GetProps(&tags, MAPI_UNICODE, &count, &raw) != S_OK)
        return nullptr;
    Values values(raw);
    IUnknown* folder = nullptr;
    ULONG type = 0;
    auto const& id = values->Value.bin;
    if (store->OpenEntry(id.cb, reinterpret_cast<ENTRYID*>(id.lpb), &IID_IMAPIFolder, MAPI_MODIFY, &type, &folder) != S_OK)
        return nullptr;
    EXPECT_EQ(type, MAPI_FOLDER);
    return Ref<IMAPIFolder>(static_cast<IMAPIFolder*>(folder));
}

Ref<IMessage> MapiTest::create(IMAPIFolder* folder, std::vector<SPropValue> values)
{
    IMessage* raw = nullptr;
    EXPECT_EQ(folder->CreateMessage(nullptr, 0, &raw), S_OK);
    Ref<IMessage> message(raw);
    if (message && !values.empty()) {
        EXPECT_EQ(message->SetProps(static_cast<ULONG>(values.size()), values.data(), nullptr), S_OK);
    }
    return message;
}

void MapiTest::set_recipient(IMessage* message, std::u16string const& name, std::u16string const& address)
{
    ADRLIST* list = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<void**>(&list)), S_OK);
    SPropValue recipient[] = { text_value(PR_DISPLAY_NAME, name), text_value(PR_EMAIL_ADDRESS, address) };
    list->cEntries = address.empty() ? 0 : 1;
    list->aEntries[0] = ADRENTRY { 0, 2, recipient };
    EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
    MAPIFreeBuffer(list);
}

Ref<IMessage> MapiTest::open(Bytes const& entry_id, ULONG flags)
{
    IUnknown* object = nullptr;
    ULONG type = 0;
    HRESULT result = m_store->OpenEntry(static_cast<ULONG>(entry_id.size()),
        reinterpret_cast<ENTRYID*>(const_cast<std::uint8_t*>(entry_id.data())), &IID_IMessage, flags, &type, &object);
    if (result != S_OK)
        return nullptr;
    EXPECT_EQ(type, MAPI_MESSAGE);
    return Ref<IMessage>(static_cast<IMessage*>(object));
}

Bytes MapiTest::entry_id_of(IMAPIProp* object)
{
    SPropTagArray tags { 1, { PR_ENTRYID } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    if (object->GetProps(&tags, 0, &count, &raw) != S_OK)
        return {};
    Values values(raw);
    auto const& id = values->Value.bin;
    return Bytes(id.lpb, id.lpb + id.cb);
}

std::vector<Bytes> MapiTest::contents(IMAPIFolder* folder)
{
    std::vector<Bytes> ids;
    IMAPITable* raw_table = nullptr;
    if (folder->GetContentsTable(0, &raw_table) != S_OK)
        return ids;
    Ref<IMAPITable> table(raw_table);
    for (;;) {
        SRowSet* raw_rows = nullptr;
        if (table->QueryRows(100, 0, &raw_rows) != S_OK)
            break;
        Rows rows(raw_rows);
        if (rows->cRows == 0)
            break;
        for (ULONG i = 0; i < rows->cRows; ++i) {
            auto const& id = rows->aRow[i].lpProps[0].Value.bin;
            ids.emplace_back(id.lpb, id.lpb + id.cb);
        }
    }
    return ids;
}

std::u16string MapiTest::text_of(IMAPIProp* object, ULONG tag)
{
    SPropTagArray tags { 1, { tag } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    HRESULT result = object->GetProps(&tags, MAPI_UNICODE, &count, &raw);
    // A missing value still comes in a buffer of its own.
    Values values(raw);
    if (result != S_OK)
        return u"<missing>";
    return values->Value.lpszW;
}

LONG MapiTest::long_of(IMAPIProp* object, ULONG tag)
{
    SPropTagArray tags { 1, { tag } };
    ULONG count = 0;
    SPropValue* raw = nullptr;
    HRESULT result = object->GetProps(&tags, 0, &count, &raw);
    Values values(raw);
    if (result != S_OK)
        return -1;
    return values->Value.l;
}

} // namespace mapi_test
