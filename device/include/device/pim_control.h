// The phone's side of its contacts, for the `device` tool and the tests: adding, changing, removing
// and listing contacts in system/contacts.db, each change posting its notices to the programs
// whose folders asked for them. The program never includes this header; it reaches the contacts
// through <device/pim.h>.
//
// Failure switches (device::fail) of POOM, by these names: "CoCreateInstance",
// "IPOutlookApp::Logon", "IPOutlookApp::Logoff", "IPOutlookApp::GetDefaultFolder",
// "IPOutlookApp::QueryInterface(IPOutlookApp2)", "IPOutlookApp2::GetItemFromOidEx",
// "IFolder::get_Items", "IFolder::QueryInterface(IItem)" (the folder then has no IItem),
// "IPOutlookItemCollection::get_Count", "IPOutlookItemCollection::QueryInterface(IPOlItems2)",
// "IPOlItems2::GetProps", "IItem::GetProps", "IItem::SetProps", "IItem::get_DefaultItemType",
// "IItem::Display", "IItem::Edit", "FindMatchingContact", "HeapAlloc", "HeapReAlloc".
#pragma once

#include <device/pim.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device {

// One stored property: a string for CEVT_LPWSTR ids, else the number (a FILETIME as its 64-bit
// count of 100 ns since 1601, integers and booleans as they are).
struct ContactValue {
    CEPROPID id { 0 };
    std::u16string text;
    std::int64_t number { 0 };
};

struct StoredContact {
    CEOID oid { 0 };
    std::vector<ContactValue> values; // in id order
};

// A new contact with these values; its oid (oids are never reused), or none when the store cannot
// be written. Posts PIM_ITEM_CREATED_*.
std::optional<CEOID> add_contact(std::vector<ContactValue> const& values);
// Sets the given values (an empty string removes a string property) and keeps the others; false for
// an unknown oid or a store that cannot be written. Posts PIM_ITEM_CHANGED_*.
bool change_contact(CEOID oid, std::vector<ContactValue> const& values);
// False for an unknown oid or a store that cannot be written. Posts PIM_ITEM_DELETED_*.
bool remove_contact(CEOID oid);
// Every contact in oid order, or none when the store cannot be read.
std::optional<std::vector<StoredContact>> list_contacts();

} // namespace device
