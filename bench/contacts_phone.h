// The contacts of a benchmark phone made with bench::phone_contacts: 1,000 contacts with a mobile,
// a home and a business number each; the mobiles of the first 200 are the numbers of the SMS
// store's 200 chats.
#pragma once

#include <string>

namespace bench {

constexpr int contact_count = 1000;

std::u16string contact_first_name(int contact);
std::u16string contact_last_name(int contact);
// The three numbers of a contact: 0 mobile, 1 home, 2 business.
std::u16string contact_number(int contact, int kind);

// Fills the contacts of the selected phone (BenchPhone does, once per process).
void fill_contacts();

} // namespace bench
