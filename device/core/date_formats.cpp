// GetDateFormatW, GetTimeFormatW, the time zone and the user's language, from the configuration.
#include "clock.h"
#include "locale_profiles.h"
#include "pictures.h"
#include "state.h"
#include "time_zone.h"
#include "utf.h"

#include <device/control.h>
#include <device/time.h>

namespace device::detail {
namespace {

constexpr DWORD ERROR_INVALID_FLAGS = 1004;

// Copies the text and its terminator; `chars` 0 asks for the size. Returns the characters
// written (or needed) with the terminator, 0 with the last error on failure.
int hand_out_text(std::u16string const& text, LPWSTR out, int chars)
{
    auto needed = static_cast<int>(text.size() + 1);
    if (chars == 0)
        return needed;
    if (chars < 0 || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (chars < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}

// The given date (today, local, when null), checked, with its day of the week worked out;
// its time fields do not matter.
bool checked_date(const SYSTEMTIME* given, SYSTEMTIME& out)
{
    if (!given) {
        GetLocalTime(&out);
        return true;
    }
    SYSTEMTIME day {};
    day.wYear = given->wYear;
    day.wMonth = given->wMonth;
    day.wDay = given->wDay;
    std::int64_t ticks = 0;
    return system_to_ticks(day, ticks) && ticks_to_system(ticks, out);
}

// The given time of day (now, local, when null), checked; its date fields do not matter.
bool checked_time(const SYSTEMTIME* given, SYSTEMTIME& out)
{
    if (!given) {
        GetLocalTime(&out);
        return true;
    }
    if (given->wHour > 23 || given->wMinute > 59 || given->wSecond > 59 || given->wMilliseconds > 999)
        return false;
    out = *given;
    return true;
}

} // namespace
} // namespace device::detail

using namespace device::detail;

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int chars)
{
    if (enter("GetDateFormatW")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto const& profile = locale_for(locale);
    std::u16string_view picture;
    if (format) {
        if (flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        picture = format;
    } else if (flags == 0 || flags == DATE_SHORTDATE) {
        picture = profile.short_date;
    } else if (flags == DATE_LONGDATE) {
        picture = profile.long_date;
    } else if (flags == DATE_YEARMONTH) {
        picture = profile.year_month;
    } else {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME checked {};
    if (!checked_date(date, checked)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return hand_out_text(format_date_picture(picture, checked, profile), out, chars);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int chars)
{
    if (enter("GetTimeFormatW")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto const& profile = locale_for(locale);
    SYSTEMTIME checked {};
    if (!checked_time(time, checked)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto picture = apply_time_flags(format ? std::u16string_view(format) : profile.time, flags);
    return hand_out_text(format_time_picture(picture, checked, profile), out, chars);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info)
{
    if (enter("GetTimeZoneInformation") || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *info = {};
    auto const config = config_snapshot();
    auto const zone = zone_of(config);
    info->Bias = zone.bias;
    info->StandardBias = zone.standard_bias;
    info->DaylightBias = zone.daylight_bias;
    info->StandardDate = zone.standard_date;
    info->DaylightDate = zone.daylight_date;
    auto copy_name = [](std::string const& text, WCHAR (&to)[32]) {
        auto name = to_utf16(text).substr(0, 31);
        name.copy(to, name.size());
    };
    copy_name(config_text(*config, "time_zone_standard_name", "Standard Time"), info->StandardName);
    copy_name(config_text(*config, "time_zone_daylight_name", "Daylight Time"), info->DaylightName);
    return zone_mode_at(zone, now_ticks());
}

LANGID GetUserDefaultLangID()
{
    enter("GetUserDefaultLangID");
    return static_cast<LANGID>(config_int("language", 0x0409));
}
