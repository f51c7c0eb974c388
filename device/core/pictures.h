// Windows picture strings: "dddd, MMMM dd, yyyy", "h:mm:ss tt", with 'quoted' literal text.
#pragma once

#include "locale_profiles.h"

#include <device/base.h>

#include <string>

namespace device::detail {

// The date's day-of-week is computed from the date itself.
std::u16string format_date_picture(std::u16string_view picture, const SYSTEMTIME& date, const LocaleProfile& locale);
std::u16string format_time_picture(std::u16string_view picture, const SYSTEMTIME& time, const LocaleProfile& locale);

// A time picture without what the flags leave out: TIME_NOSECONDS drops the seconds with the
// separator before them, TIME_NOMINUTESORSECONDS the minutes too, TIME_NOTIMEMARKER the marker
// (with the blank before it); TIME_FORCE24HOURFORMAT turns h into H.
std::u16string apply_time_flags(std::u16string_view picture, DWORD flags);

} // namespace device::detail
