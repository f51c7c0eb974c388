// The phone's own edits of its contacts (the `device` tool, tests), each with its notices.
#include "contacts_db.h"
#include "notices.h"

#include <device/pim_control.h>

namespace device {

std::optional<CEOID> add_contact(std::vector<ContactValue> const& values)
{
    auto db = pim::ContactsDb::current();
    if (!db)
        return std::nullopt;
    auto oid = db->add(values);
    if (oid)
        pim::post_change_notices(*db, pim::Change::created, *oid);
    return oid;
}

bool change_contact(CEOID oid, std::vector<ContactValue> const& values)
{
    auto db = pim::ContactsDb::current();
    if (!db || !db->change(oid, values))
        return false;
    pim::post_change_notices(*db, pim::Change::changed, oid);
    return true;
}

bool remove_contact(CEOID oid)
{
    auto db = pim::ContactsDb::current();
    if (!db || !db->remove(oid))
        return false;
    pim::post_change_notices(*db, pim::Change::deleted, oid);
    return true;
}

std::optional<std::vector<StoredContact>> list_contacts()
{
    auto db = pim::ContactsDb::current();
    if (!db)
        return std::nullopt;
    auto contacts = db->snapshot();
    if (!contacts)
        return std::nullopt;
    std::vector<StoredContact> result;
    for (std::size_t i = 0; i < contacts->oids.size(); ++i) {
        StoredContact contact { contacts->oids[i], {} };
        for (auto const& value : contacts->values[i])
            contact.values.push_back(ContactValue { value.id, value.text, value.number });
        result.push_back(std::move(contact));
    }
    return result;
}

} // namespace device
