// A folder of a message store: its contents table, new messages and deletes.
#include "entry_id.h"
#include "objects.h"
#include "prop_object.h"
#include "table.h"

#include "../core/clock.h"

namespace device::mapi {
namespace {

constexpr PropCalls k_calls { "IMAPIFolder::GetProps", "IMAPIFolder::SetProps", "IMAPIFolder::GetIDsFromNames" };

class Folder final : public PropObject<IMAPIFolder> {
public:
    Folder(std::shared_ptr<MessageDb> db, FolderRecord record)
        : PropObject(std::move(db), k_calls)
        , m_folder(std::move(record))
    {
        m_props.push_back(Prop::binary(PR_ENTRYID, make_entry_id(EntryKind::folder, m_folder.id)));
        m_props.push_back(Prop::text(PR_DISPLAY_NAME, m_folder.name));
    }

    HRESULT GetContentsTable(ULONG, IMAPITable** table) override
    {
        if (detail::enter("IMAPIFolder::GetContentsTable"))
            return MAPI_E_CALL_FAILED;
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        *table = nullptr;
        auto snapshot = m_db->snapshot();
        if (!snapshot)
            return MAPI_E_CALL_FAILED;
        *table = new ContentsTable(FolderContents(m_db, m_folder.id, *snapshot));
        return S_OK;
    }

    HRESULT CreateMessage(LPCIID iid, ULONG, IMessage** message) override
    {
        if (detail::enter("IMAPIFolder::CreateMessage"))
            return MAPI_E_CALL_FAILED;
        if (!message)
            return MAPI_E_INVALID_PARAMETER;
        *message = nullptr;
        // Asked first, so that an interface the message lacks leaves nothing behind.
        if (iid && !message_implements(*iid))
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        // The store stamps every new message with its creation time.
        PropList props { Prop::integer(PR_LAST_MODIFICATION_TIME, detail::now_ticks()) };
        auto id = m_db->create_message(m_folder.id, props);
        if (!id)
            return MAPI_E_CALL_FAILED;
        return hand_out(make_message(m_db, MessageRecord { *id, m_folder.id, false, std::move(props), {} }), iid, message);
    }

    HRESULT DeleteMessages(ENTRYLIST* messages, ULONG_PTR, IMAPIProgress*, ULONG) override
    {
        if (detail::enter("IMAPIFolder::DeleteMessages"))
            return MAPI_E_CALL_FAILED;
        if (!messages || (messages->cValues && !messages->lpbin))
            return MAPI_E_INVALID_PARAMETER;
        std::vector<std::int64_t> ids;
        for (ULONG i = 0; i < messages->cValues; ++i) {
            auto ref = parse_entry_id(messages->lpbin[i].lpb, messages->lpbin[i].cb);
            if (ref && ref->kind == EntryKind::message)
                ids.push_back(ref->id);
        }
        auto deleted = m_db->delete_messages(m_folder.id, ids);
        // The messages are gone; a count that cannot be published is counted again later.
        if (deleted && m_db->sms_inbox() == m_folder.id)
            publish_unread_count(*m_db);
        return deleted == messages->cValues ? S_OK : MAPI_W_PARTIAL_COMPLETION;
    }

private:
    bool implements(REFIID iid) const override
    {
        return one_of(iid, { &IID_IMAPIFolder, &IID_IMAPIContainer, &IID_IMAPIProp });
    }

    PropList const& properties() override { return m_props; }

    FolderRecord m_folder;
    PropList m_props;
};

} // namespace

IMAPIFolder* make_folder(std::shared_ptr<MessageDb> db, FolderRecord folder)
{
    return new Folder(std::move(db), std::move(folder));
}

} // namespace device::mapi
