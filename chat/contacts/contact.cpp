/*
 * Maps a contact's field types to kinds and phone labels and composes its display name, leaving
 * the contact itself unchanged.
 */
#include <chat/contacts/contact.h>

#include <chat/contacts/phone_number.h>

int32_t field_kind(int32_t type)
{
    if (type >= 0 && type <= 8)
        return field_kind_phone;
    if (type >= 9 && type <= 11)
        return field_kind_email;
    if (type == 12)
        return field_kind_web;
    if (type >= 25 && type <= 29)
        return field_kind_address;
    if (type >= 30 && type <= 34)
        return field_kind_second_address;
    return field_kind_other;
}

std::u16string phone_label(int32_t type)
{
    switch (type) {
    case 0:
        return u"mobile";
    case 3:
    case 4:
        return u"home";
    case 5:
        return u"car";
    case 6:
        return u"radio";
    // The types follow the order of contact_request, so the two business numbers (1, 2), the
    // company's (7) and the assistant's (8) share this label.
    case 1:
    case 2:
    case 7:
    case 8:
        return u"business";
    default:
        return {};
    }
}

std::u16string contact_display_name(Contact const& contact, int32_t name_order)
{
    switch (name_order) {
    case 0: {
        // join_words leaves out an empty part with its space, so the name is empty only when both
        // parts are.
        std::u16string name = join_words(contact.first_name, contact.last_name);
        return name.empty() ? contact.company : name;
    }
    case 1: {
        std::u16string name = join_words(contact.last_name, contact.first_name);
        return name.empty() ? contact.company : name;
    }
    case 2:
        // With no last name this is the company, a space and the first name; with no company, just
        // the names.
        return join_words(contact.company, join_words(contact.first_name, contact.last_name));
    default:
        return contact.company;
    }
}

void ContactListener::on_load_progress(ContactStore&, int32_t, int32_t) { }
