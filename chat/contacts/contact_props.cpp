// The contact properties POOM is asked for, and a contact filled from its answer.
#include <chat/contacts/contact_store.h>

#include <foundation/text/number.h>
#include <foundation/time/file_time.h>

#include <cstring>

// The order carries meaning: fill_contact takes a property's position less 4 as its field type,
// and field_kind, phone_label and field_type_birthday rely on those types. The mobile number at
// position 4 is type 0, the birthday at 27 is type 23. Moving or inserting a property shifts every
// type after it.
CEPROPID const contact_request[contact_request_size] = {
    PIMPR_OID,
    PIMPR_FIRST_NAME,
    PIMPR_LAST_NAME,
    PIMPR_COMPANY_NAME,
    PIMPR_MOBILE_TELEPHONE_NUMBER,
    PIMPR_BUSINESS_TELEPHONE_NUMBER,
    PIMPR_BUSINESS2_TELEPHONE_NUMBER,
    PIMPR_HOME_TELEPHONE_NUMBER,
    PIMPR_HOME2_TELEPHONE_NUMBER,
    PIMPR_CAR_TELEPHONE_NUMBER,
    PIMPR_RADIO_TELEPHONE_NUMBER,
    PIMPR_COMPANY_TELEPHONE_NUMBER,
    PIMPR_ASSISTANT_TELEPHONE_NUMBER,
    PIMPR_EMAIL1_ADDRESS,
    PIMPR_EMAIL2_ADDRESS,
    PIMPR_EMAIL3_ADDRESS,
    PIMPR_WEB_PAGE,
    PIMPR_MIDDLE_NAME,
    PIMPR_SUFFIX,
    PIMPR_NICKNAME,
    PIMPR_DEPARTMENT,
    PIMPR_JOB_TITLE,
    PIMPR_ASSISTANT_NAME,
    PIMPR_BUSINESS_FAX_NUMBER,
    PIMPR_HOME_FAX_NUMBER,
    PIMPR_PAGER_NUMBER,
    PIMPR_FILEAS,
    PIMPR_BIRTHDAY,
    PIMPR_CATEGORIES,
    PIMPR_BUSINESS_ADDRESS_STREET,
    PIMPR_BUSINESS_ADDRESS_CITY,
    PIMPR_BUSINESS_ADDRESS_POSTAL_CODE,
    PIMPR_BUSINESS_ADDRESS_STATE,
    PIMPR_BUSINESS_ADDRESS_COUNTRY,
    PIMPR_HOME_ADDRESS_STREET,
    PIMPR_HOME_ADDRESS_CITY,
    PIMPR_HOME_ADDRESS_POSTAL_CODE,
    PIMPR_HOME_ADDRESS_STATE,
    PIMPR_HOME_ADDRESS_COUNTRY,
};

namespace {

// The oid and the three names take positions 0 to 3.
constexpr int first_field_position = 4;

// The value at a position when it is what was asked for and was found.
CEPROPVAL const* present(CEPROPVAL const* values, int position)
{
    CEPROPVAL const& value = values[position];
    // A CEPROPID holds the value's type along with the property, so this comparison also rejects a
    // value of another type before a caller reads the wrong member of the union.
    if (value.propid != contact_request[position] || (value.wFlags & CEDB_PROPNOTFOUND) != 0)
        return nullptr;
    return &value;
}

// The text of a string value, when it is terminated within the answer; a null string is absent.
bool text_of(CEPROPVAL const& value, std::uint8_t const* begin, std::uint8_t const* end, std::u16string& text)
{
    auto const* at = reinterpret_cast<std::uint8_t const*>(value.val.lpwstr);
    // The string has to start inside the answer block; a pointer to anywhere else is never read.
    if (!at || at < begin || at >= end)
        return false;
    // Whole units up to the end of the block: 7 bytes leave room for 3, and the odd byte is not
    // read.
    std::size_t const room = static_cast<std::size_t>(end - at) / sizeof(char16_t);
    std::u16string found;
    for (std::size_t i = 0; i < room; ++i) {
        char16_t unit;
        // Copied bytewise, since nothing here guarantees that the pointer is aligned for char16_t.
        std::memcpy(&unit, at + i * sizeof(char16_t), sizeof unit);
        if (unit == 0) {
            text = std::move(found);
            return true;
        }
        found += unit;
    }
    // No terminator before the end of the block: the value counts as absent and the caller's text
    // stays untouched.
    return false;
}

// Whole seconds since 1970, in milliseconds, of a FILETIME taken as it is.
std::u16string birthday_text(FILETIME const& value)
{
    std::int64_t const ms = filetime_to_unix_ms(FileTime(value.dwLowDateTime, value.dwHighDateTime));
    std::int64_t seconds = ms / 1000;
    // Division rounds towards zero, so a time before 1970 needs a step down to reach the start of
    // its second: -1500 ms gives -1, then -2, and the text "-2000".
    if (ms % 1000 < 0)
        --seconds;
    return format_int64(seconds * 1000);
}

} // namespace

void fill_contact(CEPROPVAL const* values, ULONG bytes, Contact& contact)
{
    // From here on each position of the request can be read without a further check. A null or
    // shorter answer leaves the contact as it was.
    if (!values || bytes < contact_request_size * sizeof(CEPROPVAL))
        return;
    auto const* begin = reinterpret_cast<std::uint8_t const*>(values);
    auto const* end = begin + bytes;
    auto text_at = [&](int position, std::u16string& text) {
        CEPROPVAL const* value = present(values, position);
        return value && text_of(*value, begin, end, text);
    };

    // Without an oid in the answer the contact keeps the one it came with, whereas absent names
    // are cleared below.
    if (CEPROPVAL const* oid = present(values, 0))
        contact.oid = static_cast<int32_t>(oid->val.lVal);
    std::u16string* const names[] = { &contact.first_name, &contact.last_name, &contact.company };
    for (int i = 0; i < 3; ++i) {
        if (!text_at(i + 1, *names[i]))
            names[i]->clear();
    }
    // The list is rebuilt, so a contact that is filled again keeps no field of its earlier
    // reading.
    contact.fields.clear();
    for (int position = first_field_position; position < contact_request_size; ++position) {
        int32_t const type = position - first_field_position;
        std::u16string text;
        // The birthday is held in the value itself as a FILETIME; the other fields are read as
        // strings through a pointer.
        if (type == field_type_birthday) {
            CEPROPVAL const* value = present(values, position);
            if (!value)
                continue;
            text = birthday_text(value->val.filetime);
        } else if (!text_at(position, text)) {
            continue;
        }
        contact.fields.emplace_back(type, std::move(text));
    }
}
