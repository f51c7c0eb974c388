#include "find_matching.h"

#include "contacts_db.h"
#include "objects.h"

#include "../core/state.h"

#include <vector>

namespace device::pim {
namespace {

constexpr std::size_t k_tail_digits = 7;

// Every phone property of a contact, in the order a match is reported within one contact.
const std::vector<CEPROPID> k_phone_ids = {
    PIMPR_MOBILE_TELEPHONE_NUMBER,
    PIMPR_BUSINESS_TELEPHONE_NUMBER,
    PIMPR_BUSINESS2_TELEPHONE_NUMBER,
    PIMPR_HOME_TELEPHONE_NUMBER,
    PIMPR_HOME2_TELEPHONE_NUMBER,
    PIMPR_CAR_TELEPHONE_NUMBER,
    PIMPR_RADIO_TELEPHONE_NUMBER,
    PIMPR_COMPANY_TELEPHONE_NUMBER,
    PIMPR_ASSISTANT_TELEPHONE_NUMBER,
    PIMPR_BUSINESS_FAX_NUMBER,
    PIMPR_HOME_FAX_NUMBER,
    PIMPR_PAGER_NUMBER,
};

} // namespace

std::u16string phone_digits(std::u16string_view text)
{
    std::u16string digits;
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

bool phone_digits_match(std::u16string const& a, std::u16string const& b)
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    if (a.size() < k_tail_digits || b.size() < k_tail_digits)
        return false;
    return a.compare(a.size() - k_tail_digits, k_tail_digits, b, b.size() - k_tail_digits, k_tail_digits) == 0;
}

HRESULT find_matching_contact(IPOutlookApp* application, LPCWSTR find, DWORD flags, IItem** contact,
    CEPROPID* matched)
{
    if (contact)
        *contact = nullptr;
    if (detail::enter("FindMatchingContact"))
        return E_FAIL;
    auto* ours = dynamic_cast<Application*>(application);
    if (!ours || !find || !contact)
        return E_INVALIDARG;
    if (!ours->logged_on())
        return E_FAIL;
    // Only the phone properties are searched here; e-mail and "file as" searches find nothing.
    if (!(flags & FMCF_FINDPHONE))
        return E_FAIL;
    auto wanted = phone_digits(find);
    if (wanted.empty())
        return E_FAIL;
    auto db = ContactsDb::current();
    if (!db)
        return E_FAIL;
    auto found = db->find_first(k_phone_ids,
        [&](std::u16string const& text) { return phone_digits_match(phone_digits(text), wanted); });
    if (!found)
        return E_FAIL;
    IItem* item = nullptr;
    HRESULT result = ours->GetItemFromOidEx(found->first, 0, &item);
    if (FAILED(result))
        return result;
    *contact = item;
    if (matched)
        *matched = found->second;
    return S_OK;
}

} // namespace device::pim
