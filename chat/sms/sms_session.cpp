// The MAPI log-on and the search for the SMS store.
#include <chat/sms/sms_props.h>
#include <chat/sms/sms_store.h>

#include <foundation/log/log.h>

namespace {

// A row's first column as the entry id it should be; null when it is something else.
const SBinary* row_entry_id(SRow const& row)
{
    if (row.cValues == 0 || !row.lpProps || row.lpProps[0].ulPropTag != PR_ENTRYID)
        return nullptr;
    return &row.lpProps[0].Value.bin;
}

// Opens the store of a row of the store table when its display name contains "SMS".
ComPtr<IMsgStore> open_if_sms(IMAPISession* session, SBinary const& entry_id)
{
    ComPtr<IMsgStore> store;
    if (session->OpenMsgStore(0, entry_id.cb, reinterpret_cast<ENTRYID*>(entry_id.lpb), nullptr, 0, store.out())
            != S_OK
        || !store) {
        get_log() << u"OpenMsgStore failed\n";
        return {};
    }
    HRESULT result = S_OK;
    auto name = get_prop(store.get(), PR_DISPLAY_NAME, result);
    if (!name || !name->Value.lpszW) {
        get_log() << u"Unable to get DISPLAY_NAME\n";
        return {};
    }
    if (std::u16string(name->Value.lpszW).find(u"SMS") == std::u16string::npos)
        return {};
    return store;
}

} // namespace

MapiSession::MapiSession()
{
    if (MAPIInitialize(nullptr) != S_OK)
        get_log() << u"MAPIInitialize failed\n";
    else
        m_initialized = true;

    if (MAPILogonEx(0, nullptr, nullptr, 0, m_session.out()) != S_OK || !m_session) {
        m_session.reset();
        get_log() << u"MAPILogonEx failed";
    }
    if (!m_initialized || !m_session)
        return;

    ComPtr<IMAPITable> stores;
    if (m_session->GetMsgStoresTable(0, stores.out()) != S_OK || !stores) {
        get_log() << u"GetMsgStoresTable failed\n";
        return;
    }
    for (;;) {
        RowSet row;
        if (stores->QueryRows(1, 0, row.out()) != S_OK || !row || row->cRows == 0)
            break;
        const SBinary* entry_id = row_entry_id(row->aRow[0]);
        if (!entry_id) {
            get_log() << u"QueryRows failed\n";
            continue;
        }
        m_store = open_if_sms(m_session.get(), *entry_id);
        if (m_store)
            break;
    }
    if (!m_store)
        get_log() << u"SMS store not found\n";
}

MapiSession::~MapiSession()
{
    m_store.reset();
    if (m_session) {
        m_session->Logoff(0, 0, 0);
        m_session.reset();
    }
    if (m_initialized)
        MAPIUninitialize();
}

void MapiSession::open_folder(ULONG tag, ComPtr<IMAPIFolder>& folder) const
{
    if (!m_store)
        return;
    HRESULT result = S_OK;
    auto entry_id = get_prop(m_store.get(), tag, result);
    if (!entry_id) {
        get_log() << u"Unable to GetProps\n";
        return;
    }
    folder.reset();
    ComPtr<IUnknown> opened;
    ULONG type = 0;
    auto const& bin = entry_id->Value.bin;
    if (m_store->OpenEntry(bin.cb, reinterpret_cast<ENTRYID*>(bin.lpb), nullptr, MAPI_MODIFY, &type, opened.out())
            != S_OK
        || !opened || type != MAPI_FOLDER) {
        get_log() << u"Unable to OpenEntry\n";
        return;
    }
    // A folder entry opens as its own interface, IMAPIFolder.
    folder.reset(static_cast<IMAPIFolder*>(opened.release()));
}

ComPtr<IMessage> MapiSession::open_message(Blob const& entry_id) const
{
    ComPtr<IUnknown> opened;
    ULONG type = 0;
    if (!m_store
        || m_store->OpenEntry(static_cast<ULONG>(entry_id.length()),
               reinterpret_cast<ENTRYID*>(const_cast<std::uint8_t*>(entry_id.data())), nullptr, 0, &type, opened.out())
            != S_OK
        || !opened || type != MAPI_MESSAGE) {
        get_log() << u"Unable to open the message\n";
        return {};
    }
    return ComPtr<IMessage>(static_cast<IMessage*>(opened.release()));
}
