// What the store, its folders and its messages share as property objects: GetProps over a
// property list, named properties, and the names of their failure switches and call counters.
#pragma once

#include "message_db.h"
#include "object.h"

#include "../core/state.h"

#include <memory>

namespace device::mapi {

// Failure-switch and counter names of one kind of object ("IMessage::GetProps", ...).
struct PropCalls {
    const char* get_props;
    const char* set_props;
    const char* get_ids_from_names;
};

// Fills a GetProps answer from a property list.
HRESULT answer_get_props(PropList const& props, SPropTagArray* tags, ULONG* count, SPropValue** values);
HRESULT answer_get_ids(MessageDb& db, ULONG count, MAPINAMEID** names, ULONG flags, SPropTagArray** tags);

template<typename Interface>
class PropObject : public Object<Interface> {
public:
    HRESULT GetProps(SPropTagArray* tags, ULONG, ULONG* count, SPropValue** values) override
    {
        if (detail::enter(m_calls.get_props))
            return MAPI_E_CALL_FAILED;
        return answer_get_props(properties(), tags, count, values);
    }

    HRESULT SetProps(ULONG count, SPropValue* values, SPropProblemArray** problems) override
    {
        if (problems)
            *problems = nullptr;
        if (detail::enter(m_calls.set_props))
            return MAPI_E_CALL_FAILED;
        return write_properties(count, values);
    }

    HRESULT GetIDsFromNames(ULONG count, MAPINAMEID** names, ULONG flags, SPropTagArray** tags) override
    {
        if (detail::enter(m_calls.get_ids_from_names))
            return MAPI_E_CALL_FAILED;
        return answer_get_ids(*m_db, count, names, flags, tags);
    }

protected:
    PropObject(std::shared_ptr<MessageDb> db, PropCalls calls)
        : m_db(std::move(db))
        , m_calls(calls)
    {
    }

    virtual PropList const& properties() = 0;
    // Only messages take writes.
    virtual HRESULT write_properties(ULONG, SPropValue*) { return MAPI_E_NO_SUPPORT; }

    std::shared_ptr<MessageDb> m_db;

private:
    PropCalls m_calls;
};

} // namespace device::mapi
