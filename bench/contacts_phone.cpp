/*
 * Fills the selected phone with contacts whose names and numbers follow from their index alone, so
 * that a benchmark can compute them again. fill_contacts throws at the first contact that cannot
 * be added.
 */
#include "contacts_phone.h"

#include "sms_phone.h"

#include <device/pim_control.h>

#include <stdexcept>

namespace bench {
namespace {

std::u16string digits(int value, int width)
{
    std::u16string text(static_cast<std::size_t>(width), u'0');
    // Fills from the right: 42 in width 4 gives "0042", and 12345 keeps just "2345".
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
        text[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    return text;
}

} // namespace

std::u16string contact_first_name(int contact) { return u"First" + digits(contact, 4); }
std::u16string contact_last_name(int contact) { return u"Last" + digits(contact, 4); }

std::u16string contact_number(int contact, int kind)
{
    if (kind == 0)
        return contact < sms_chat_count ? sms_chat_number(contact) : u"+7913" + digits(contact, 7);
    // The kind leads the 7 digits, which keeps the endings apart: contact 5 gets +74951000005 at
    // home and +78122000005 at business.
    return (kind == 1 ? u"+7495" : u"+7812") + digits(kind * 1000000 + contact, 7);
}

void fill_contacts()
{
    for (int i = 0; i < contact_count; ++i) {
        auto oid = device::add_contact({
            { PIMPR_FIRST_NAME, contact_first_name(i), 0 },
            { PIMPR_LAST_NAME, contact_last_name(i), 0 },
            { PIMPR_MOBILE_TELEPHONE_NUMBER, contact_number(i, 0), 0 },
            { PIMPR_HOME_TELEPHONE_NUMBER, contact_number(i, 1), 0 },
            { PIMPR_BUSINESS_TELEPHONE_NUMBER, contact_number(i, 2), 0 },
        });
        if (!oid)
            throw std::runtime_error("cannot fill the contacts");
    }
}

} // namespace bench
