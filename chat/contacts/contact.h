// A contact as read from POOM, and the interface through which contact changes reach the chats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a contact field holds, by its type.
constexpr int32_t field_kind_phone = 0;
constexpr int32_t field_kind_email = 1;
constexpr int32_t field_kind_web = 2;
constexpr int32_t field_kind_address = 3;
constexpr int32_t field_kind_second_address = 4;
constexpr int32_t field_kind_other = 5;

// The number of field types (0 to 34): the request's properties after the oid and the names.
constexpr int32_t contact_field_types = 35;
// The field type of the birthday, a FILETIME whose text is milliseconds since 1970.
constexpr int32_t field_type_birthday = 23;

// Phones are types 0 to 8, e-mail 9 to 11, the web page 12, the two address groups 25 to 29 and
// 30 to 34; everything else (negative types too) is other.
int32_t field_kind(int32_t type);

struct ContactField {
    int32_t kind { field_kind_other };
    int32_t type { contact_field_types };
    std::u16string text;

    ContactField() = default;
    ContactField(int32_t field_type, std::u16string value)
        : kind(field_kind(field_type))
        , type(field_type)
        , text(std::move(value))
    {
    }
};

// Read for indexing and dropped afterwards.
struct Contact {
    int32_t oid { 0 };
    std::u16string first_name;
    std::u16string last_name;
    std::u16string company;
    std::vector<ContactField> fields; // one per property the contact has, in request order
};

// The kind label of a phone field type: "mobile", "home", "car", "radio", "business", or empty
// for a type that is no phone.
std::u16string phone_label(int32_t type);

// The display name in a name order (the companion program's Sorting): 0 first and last name,
// 1 last and first name, each falling back to the company; 2 company and the names; any other
// value the company.
std::u16string contact_display_name(Contact const& contact, int32_t name_order);

class ContactStore;

// Receives the contacts' changes. Only contact_added, contact_changed and contact_removed need
// an answer; progress is for whoever wants it.
class ContactListener {
public:
    virtual void on_contact_added(ContactStore& store, Contact const& contact) = 0;
    virtual void on_load_progress(ContactStore& store, int32_t index, int32_t count);
    virtual void on_contact_changed(ContactStore& store, int32_t oid) = 0;
    virtual void on_contact_removed(ContactStore& store, int32_t oid) = 0;
    virtual ~ContactListener() = default;
};
