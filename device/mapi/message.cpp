// A message: its properties and recipients are read once when it is opened, and every write
// goes straight to the database (the phone has no SaveChanges), whatever flags it was opened with.
#include "entry_id.h"
#include "objects.h"
#include "prop_object.h"
#include "table.h"

namespace device::mapi {
namespace {

constexpr PropCalls k_calls { "IMessage::GetProps", "IMessage::SetProps", "IMessage::GetIDsFromNames" };

// The caller's values as properties; none when one of them cannot be stored.
std::optional<PropList> read_values(ULONG count, const SPropValue* values)
{
    if (!values && count)
        return std::nullopt;
    PropList props;
    props.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        auto prop = from_value(values[i]);
        if (!prop || PROP_ID(prop->tag) == PROP_ID(PR_ENTRYID))
            return std::nullopt;
        props.push_back(std::move(*prop));
    }
    return props;
}

class Message final : public PropObject<IMessage> {
public:
    Message(std::shared_ptr<MessageDb> db, MessageRecord record)
        : PropObject(std::move(db), k_calls)
        , m_id(record.id)
        , m_folder(record.folder)
        , m_props(std::move(record.props))
        , m_recipients(std::move(record.recipients))
    {
        m_props.push_back(Prop::binary(PR_ENTRYID, make_entry_id(EntryKind::message, m_id)));
    }

    HRESULT GetRecipientTable(ULONG, IMAPITable** table) override
    {
        if (detail::enter("IMessage::GetRecipientTable"))
            return MAPI_E_CALL_FAILED;
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        *table = nullptr;
        // The recipients read with the message fill its first table; a later one reads them anew.
        auto rows = m_recipients ? std::move(m_recipients) : m_db->recipients(m_id);
        m_recipients.reset();
        if (!rows)
            return MAPI_E_CALL_FAILED;
        *table = new RowTable(RowList(std::move(*rows)));
        return S_OK;
    }

    // As on the phone: MODRECIP_ADD replaces the whole list with the one given, whatever other
    // flags come with it; without it nothing is supported.
    HRESULT ModifyRecipients(ULONG flags, ADRLIST* list) override
    {
        if (detail::enter("IMessage::ModifyRecipients"))
            return MAPI_E_CALL_FAILED;
        if (!(flags & MODRECIP_ADD))
            return MAPI_E_NO_SUPPORT;
        if (!list)
            return MAPI_E_INVALID_PARAMETER;
        std::vector<PropList> entries;
        for (ULONG i = 0; i < list->cEntries; ++i) {
            ADRENTRY const& entry = *(list->aEntries + i);
            auto props = read_values(entry.cValues, entry.rgPropVals);
            if (!props)
                return MAPI_E_INVALID_PARAMETER;
            entries.push_back(std::move(*props));
        }
        if (!m_db->set_recipients(m_id, entries))
            return MAPI_E_NOT_FOUND;
        m_recipients.reset();
        return S_OK;
    }

    HRESULT SubmitMessage(ULONG) override
    {
        if (detail::enter("IMessage::SubmitMessage"))
            return MAPI_E_CALL_FAILED;
        // As on the phone: a message without recipients stays unsubmitted and open.
        switch (m_db->submit(m_id)) {
        case MessageDb::Submit::submitted:
            return S_OK;
        case MessageDb::Submit::no_recipients:
            return MAPI_E_NO_RECIPIENTS;
        default:
            return MAPI_E_NOT_FOUND;
        }
    }

private:
    bool implements(REFIID iid) const override { return message_implements(iid); }

    PropList const& properties() override { return m_props; }

    HRESULT write_properties(ULONG count, SPropValue* values) override
    {
        auto props = read_values(count, values);
        if (!props)
            return MAPI_E_INVALID_PARAMETER;
        if (!m_db->set_props(m_id, *props))
            return MAPI_E_NOT_FOUND;
        bool flags_changed = false;
        for (auto& prop : *props) {
            flags_changed |= PROP_ID(prop.tag) == PROP_ID(PR_MESSAGE_FLAGS);
            put_prop(m_props, std::move(prop));
        }
        // The change is made; a count that cannot be published is counted again later.
        if (flags_changed && m_db->sms_inbox() == m_folder)
            publish_unread_count(*m_db);
        return S_OK;
    }

    std::int64_t m_id;
    std::int64_t m_folder;
    PropList m_props;
    std::optional<std::vector<PropList>> m_recipients;
};

} // namespace

bool message_implements(REFIID iid)
{
    return iid == IID_IMessage || iid == IID_IMAPIProp;
}

IMessage* make_message(std::shared_ptr<MessageDb> db, MessageRecord message)
{
    return new Message(std::move(db), std::move(message));
}

} // namespace device::mapi
