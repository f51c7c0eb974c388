// Times and dates as texts of the user's locale. A failed platform call gives an empty text.
#pragma once

#include <foundation/time/file_time.h>

#include <string>

// The user's time format, with or without the seconds.
std::u16string format_time(FileTime const& time, bool with_seconds);
// The user's time format without seconds.
std::u16string time_text(FileTime const& time);

// system_format with_day: the user's long or short date; system_format alone: the year and month;
// with_day alone: day and month in the locale's order (day_month_pattern); neither: the month name
// ("MMMM" long, "MMM" short).
std::u16string format_date(FileTime const& time, bool long_form, bool with_day, bool system_format);
// The user's long or short date.
std::u16string date_text(FileTime const& time, bool long_form);
// Day and month in the locale's order.
std::u16string day_month_text(FileTime const& time, bool long_form);
// "MMMM dd" / "MM.dd" when the user's short date puts the month first, else "dd MMMM" / "dd.MM".
// Worked out again at every call.
std::u16string day_month_pattern(bool long_form);
