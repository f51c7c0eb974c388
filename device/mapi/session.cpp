// MAPI start-up and log-on, and the session with its table of message stores.
#include "entry_id.h"
#include "objects.h"
#include "table.h"

#include "../core/state.h"

#include <atomic>

namespace device::mapi {
namespace {

std::atomic<int> g_initialized { 0 };
std::atomic<std::uint64_t> g_live_objects { 0 };

class Session final : public Object<IMAPISession> {
public:
    explicit Session(std::shared_ptr<MessageDb> db) : m_db(std::move(db)) { }

    HRESULT GetMsgStoresTable(ULONG, IMAPITable** table) override
    {
        if (detail::enter("IMAPISession::GetMsgStoresTable"))
            return MAPI_E_CALL_FAILED;
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        std::vector<PropList> rows;
        for (auto const& store : m_db->stores()) {
            rows.push_back({ Prop::binary(PR_ENTRYID, make_entry_id(EntryKind::store, store.id)),
                Prop::text(PR_DISPLAY_NAME, store.name) });
        }
        *table = new RowTable(RowList(std::move(rows)));
        return S_OK;
    }

    HRESULT OpenMsgStore(ULONG_PTR, ULONG id_size, ENTRYID* id, LPCIID iid, ULONG, IMsgStore** store) override
    {
        if (detail::enter("IMAPISession::OpenMsgStore"))
            return MAPI_E_CALL_FAILED;
        if (!store)
            return MAPI_E_INVALID_PARAMETER;
        *store = nullptr;
        auto ref = parse_entry_id(reinterpret_cast<const std::uint8_t*>(id), id_size);
        if (!ref || ref->kind != EntryKind::store)
            return MAPI_E_INVALID_ENTRYID;
        auto record = m_db->store(ref->id);
        if (!record)
            return MAPI_E_NOT_FOUND;
        return hand_out(make_store(m_db, std::move(*record)), iid, store);
    }

    HRESULT Logoff(ULONG_PTR, ULONG, ULONG) override
    {
        if (detail::enter("IMAPISession::Logoff"))
            return MAPI_E_CALL_FAILED;
        return S_OK;
    }

private:
    bool implements(REFIID iid) const override { return iid == IID_IMAPISession; }

    std::shared_ptr<MessageDb> m_db;
};

} // namespace

void object_made() { ++g_live_objects; }
void object_gone() { --g_live_objects; }
std::uint64_t live_objects() { return g_live_objects.load(); }

} // namespace device::mapi

HRESULT MAPIInitialize(void*)
{
    if (device::detail::enter("MAPIInitialize"))
        return MAPI_E_CALL_FAILED;
    ++device::mapi::g_initialized;
    return S_OK;
}

void MAPIUninitialize()
{
    device::detail::enter("MAPIUninitialize");
    if (device::mapi::g_initialized > 0)
        --device::mapi::g_initialized;
}

HRESULT MAPILogonEx(ULONG_PTR, LPWSTR, LPWSTR, ULONG, IMAPISession** session)
{
    if (!session)
        return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    if (device::detail::enter("MAPILogonEx"))
        return MAPI_E_LOGON_FAILED;
    if (device::mapi::g_initialized <= 0)
        return MAPI_E_NOT_INITIALIZED;
    auto db = device::mapi::MessageDb::current();
    if (!db)
        return MAPI_E_LOGON_FAILED;
    *session = new device::mapi::Session(std::move(db));
    return S_OK;
}
