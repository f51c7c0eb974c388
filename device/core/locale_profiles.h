// The locale profiles of the device: date and time pictures and names, chosen by the
// configuration's "locale" ("en-US", "de-DE", "iso").
#pragma once

#include <device/base.h>

#include <string_view>

namespace device::detail {

struct LocaleNames {
    std::u16string_view days[7]; // Sunday first
    std::u16string_view short_days[7];
    std::u16string_view months[12];
    std::u16string_view short_months[12];
};

struct LocaleProfile {
    std::u16string_view name;
    LANGID language;
    std::u16string_view short_date;
    std::u16string_view long_date;
    std::u16string_view year_month;
    std::u16string_view time;
    std::u16string_view am;
    std::u16string_view pm;
    LocaleNames const& names;
};

// The profile of the configuration (en-US when unknown).
const LocaleProfile& current_locale();
// The profile of an explicit locale id, or the configured one for the user and system defaults
// and for ids the device has no profile of.
const LocaleProfile& locale_for(LCID locale);

} // namespace device::detail
