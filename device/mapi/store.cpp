// A message store: its name, the entry ids of its folders, and opening its folders and messages.
#include "entry_id.h"
#include "objects.h"
#include "prop_object.h"

#include <string>

namespace device::mapi {
namespace {

constexpr PropCalls k_calls { "IMsgStore::GetProps", "IMsgStore::SetProps", "IMsgStore::GetIDsFromNames" };

struct FolderProperty {
    ULONG tag;
    FolderRole role;
};
constexpr FolderProperty k_folder_properties[] = {
    { PR_CE_IPM_INBOX_ENTRYID, FolderRole::inbox },
    { PR_IPM_SENTMAIL_ENTRYID, FolderRole::sent },
    { PR_CE_IPM_DRAFTS_ENTRYID, FolderRole::drafts },
    { PR_IPM_OUTBOX_ENTRYID, FolderRole::outbox },
    { PR_IPM_SUBTREE_ENTRYID, FolderRole::root },
};

class MsgStore final : public PropObject<IMsgStore> {
public:
    MsgStore(std::shared_ptr<MessageDb> db, StoreRecord record)
        : PropObject(std::move(db), k_calls)
        , m_store(std::move(record))
    {
        m_props.push_back(Prop::binary(PR_ENTRYID, make_entry_id(EntryKind::store, m_store.id)));
        m_props.push_back(Prop::text(PR_DISPLAY_NAME, m_store.name));
        for (auto const& folder : k_folder_properties) {
            if (auto id = m_db->folder_id(m_store.id, folder.role))
                m_props.push_back(Prop::binary(folder.tag, make_entry_id(EntryKind::folder, *id)));
        }
    }

    HRESULT OpenEntry(ULONG id_size, ENTRYID* id, LPCIID iid, ULONG, ULONG* object_type, IUnknown** object) override
    {
        if (detail::enter("IMsgStore::OpenEntry"))
            return MAPI_E_CALL_FAILED;
        if (!object)
            return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        auto ref = parse_entry_id(reinterpret_cast<const std::uint8_t*>(id), id_size);
        if (!ref)
            return MAPI_E_INVALID_ENTRYID;
        if (ref->kind == EntryKind::folder)
            return open_folder(ref->id, iid, object_type, object);
        if (ref->kind == EntryKind::message)
            return open_message(ref->id, iid, object_type, object);
        return MAPI_E_INVALID_ENTRYID;
    }

private:
    bool implements(REFIID iid) const override { return one_of(iid, { &IID_IMsgStore, &IID_IMAPIProp }); }

    PropList const& properties() override { return m_props; }

    HRESULT open_folder(std::int64_t id, LPCIID iid, ULONG* object_type, IUnknown** object)
    {
        auto folder = m_db->folder(id);
        if (!folder || folder->store != m_store.id)
            return MAPI_E_NOT_FOUND;
        // Each folder has its own failure switch: "folder:inbox", "folder:sent", ...
        if (detail::enter((std::string("folder:") + folder_role_name(folder->role)).c_str()))
            return MAPI_E_CALL_FAILED;
        if (object_type)
            *object_type = MAPI_FOLDER;
        return hand_out<IUnknown>(make_folder(m_db, std::move(*folder)), iid, object);
    }

    HRESULT open_message(std::int64_t id, LPCIID iid, ULONG* object_type, IUnknown** object)
    {
        auto message = m_db->message(id);
        if (!message)
            return MAPI_E_NOT_FOUND;
        if (m_db->folder_store(message->folder) != m_store.id)
            return MAPI_E_NOT_FOUND;
        if (object_type)
            *object_type = MAPI_MESSAGE;
        return hand_out<IUnknown>(make_message(m_db, std::move(*message)), iid, object);
    }

    StoreRecord m_store;
    PropList m_props;
};

} // namespace

IMsgStore* make_store(std::shared_ptr<MessageDb> db, StoreRecord store)
{
    return new MsgStore(std::move(db), std::move(store));
}

} // namespace device::mapi
