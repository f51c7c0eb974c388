#include "sms_session.h"

#include "phone_checks.h"

#include <cstdio>

namespace device::tool {
namespace {

struct RowsFreer {
    void operator()(SRowSet* rows) const { FreeProws(rows); }
};

const char16_t* text_value(SPropValue const& value)
{
    return PROP_TYPE(value.ulPropTag) == PT_UNICODE && value.Value.lpszW ? value.Value.lpszW : u"";
}

ULONG folder_tag(std::string const& name)
{
    if (name == "inbox")
        return PR_CE_IPM_INBOX_ENTRYID;
    if (name == "sent")
        return PR_IPM_SENTMAIL_ENTRYID;
    if (name == "drafts")
        return PR_CE_IPM_DRAFTS_ENTRYID;
    if (name == "outbox")
        return PR_IPM_OUTBOX_ENTRYID;
    return 0;
}

} // namespace

std::optional<EntryIdBytes> entry_id_from_text(std::string const& text)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    EntryIdBytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]);
        int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

SmsSession::SmsSession()
{
    m_initialized = MAPIInitialize(nullptr) == S_OK;
    IMAPISession* session = nullptr;
    if (!m_initialized || MAPILogonEx(0, nullptr, nullptr, 0, &session) != S_OK || !session)
        return;
    m_session.reset(session);
    IMAPITable* raw_table = nullptr;
    if (m_session->GetMsgStoresTable(0, &raw_table) != S_OK || !raw_table)
        return;
    Ref<IMAPITable> table(raw_table);
    SRowSet* raw_rows = nullptr;
    if (table->QueryRows(100, 0, &raw_rows) != S_OK || !raw_rows)
        return;
    std::unique_ptr<SRowSet, RowsFreer> rows(raw_rows);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        SRow const& row = rows->aRow[i];
        SBinary const* id = nullptr;
        bool sms = false;
        for (ULONG c = 0; c < row.cValues; ++c) {
            if (row.lpProps[c].ulPropTag == PR_ENTRYID)
                id = &row.lpProps[c].Value.bin;
            if (row.lpProps[c].ulPropTag == PR_DISPLAY_NAME)
                sms = std::u16string(text_value(row.lpProps[c])) == u"SMS";
        }
        if (!sms || !id)
            continue;
        IMsgStore* store = nullptr;
        if (m_session->OpenMsgStore(0, id->cb, reinterpret_cast<ENTRYID*>(id->lpb), nullptr, MAPI_MODIFY, &store) == S_OK)
            m_store.reset(store);
        return;
    }
}

SmsSession::~SmsSession()
{
    m_store.reset();
    if (m_session)
        m_session->Logoff(0, 0, 0);
    m_session.reset();
    if (m_initialized)
        MAPIUninitialize();
}

Ref<IMAPIFolder> SmsSession::folder(std::string const& name)
{
    ULONG tag = folder_tag(name);
    if (!m_store || !tag)
        return nullptr;
    SPropTagArray tags { 1, { tag } };
    ULONG count = 0;
    SPropValue* raw_values = nullptr;
    if (m_store->GetProps(&tags, MAPI_UNICODE, &count, &raw_values) != S_OK || !raw_values)
        return nullptr;
    std::unique_ptr<SPropValue, BufferFreer> values(raw_values);
    if (count != 1 || values->ulPropTag != tag)
        return nullptr;
    ULONG type = 0;
    IUnknown* object = nullptr;
    auto const& id = values->Value.bin;
    if (m_store->OpenEntry(id.cb, reinterpret_cast<ENTRYID*>(id.lpb), &IID_IMAPIFolder, MAPI_MODIFY, &type, &object)
            != S_OK
        || !object)
        return nullptr;
    return Ref<IMAPIFolder>(static_cast<IMAPIFolder*>(object));
}

Ref<IMessage> SmsSession::message(EntryIdBytes const& entry_id)
{
    if (!m_store)
        return nullptr;
    ULONG type = 0;
    IUnknown* object = nullptr;
    auto* id = reinterpret_cast<ENTRYID*>(const_cast<std::uint8_t*>(entry_id.data()));
    if (m_store->OpenEntry(static_cast<ULONG>(entry_id.size()), id, &IID_IMessage, MAPI_MODIFY, &type, &object) != S_OK
        || !object)
        return nullptr;
    return Ref<IMessage>(static_cast<IMessage*>(object));
}

void warn_unless_counted()
{
    if (device::publish_unread_count())
        return;
    std::fprintf(stderr, "device: warning: done, but the unread count is not updated: %s\n",
        database_problem("registry.db", true, "the registry cannot be written").c_str());
}

int mapi_failure(std::string const& action, HRESULT result)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    return failure(database_problem("messages.db", true, action + " failed (" + code + ")"));
}

} // namespace device::tool
