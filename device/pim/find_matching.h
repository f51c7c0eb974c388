// pimstore.dll's FindMatchingContact. Internal to device/.
#pragma once

#include <device/pim.h>

#include <string>

namespace device::pim {

// Phone numbers match by their digits alone: equal, or equal in their last 7 or more digits.
bool phone_digits_match(std::u16string const& a_digits, std::u16string const& b_digits);
std::u16string phone_digits(std::u16string_view text);

HRESULT find_matching_contact(IPOutlookApp* application, LPCWSTR find, DWORD flags, IItem** contact,
    CEPROPID* matched);

} // namespace device::pim
