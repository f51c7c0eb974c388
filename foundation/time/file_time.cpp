#include <foundation/time/file_time.h>

#include <device/time.h>

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t ms_from_1601_to_1970 = 11644473600000;
constexpr std::int64_t ticks_per_ms = 10000;
constexpr std::int64_t ticks_from_1601_to_1970 = ms_from_1601_to_1970 * ticks_per_ms;
constexpr std::int64_t ticks_per_second = 10000000;
constexpr std::int64_t ticks_per_minute = 60 * ticks_per_second;

}

int compare_filetime(FileTime const& a, FileTime const& b)
{
    // Compared, not subtracted: the difference of two far-apart times does not fit 64 bits.
    if (a.ticks() < b.ticks())
        return -1;
    return a.ticks() > b.ticks() ? 1 : 0;
}

bool unix_ms_to_filetime(std::int64_t ms, FileTime& out)
{
    constexpr std::int64_t latest_ms = std::numeric_limits<std::int64_t>::max() / ticks_per_ms - ms_from_1601_to_1970;
    if (ms < -ms_from_1601_to_1970 || ms > latest_ms)
        return false;
    out = FileTime::from_ticks((ms + ms_from_1601_to_1970) * ticks_per_ms);
    return true;
}

FileTime unix_ms_to_filetime(std::int64_t ms)
{
    FileTime result;
    unix_ms_to_filetime(ms, result);
    return result;
}

std::int64_t filetime_to_unix_ms(FileTime const& time)
{
    std::int64_t ticks = time.ticks();
    if (ticks >= 0)
        return (ticks - ticks_from_1601_to_1970) / ticks_per_ms;
    // Below zero the subtraction could overflow; dividing first truncates the same way there.
    return ticks / ticks_per_ms - ms_from_1601_to_1970;
}

FileTime to_filetime(SYSTEMTIME const& time)
{
    FILETIME result {};
    if (!SystemTimeToFileTime(&time, &result))
        return {};
    return FileTime(result);
}

SYSTEMTIME to_systemtime(FileTime const& time)
{
    SYSTEMTIME result {};
    FILETIME value = time.to_filetime();
    if (!FileTimeToSystemTime(&value, &result))
        result = SYSTEMTIME {};
    return result;
}

DateParts filetime_to_parts(FileTime const& time)
{
    SYSTEMTIME system = to_systemtime(time);
    DateParts parts;
    parts.year = system.wYear;
    parts.month = system.wMonth;
    parts.day = system.wDay;
    parts.hour = system.wHour;
    parts.minute = system.wMinute;
    // From the ticks, so the fraction keeps every 100 nanoseconds.
    parts.seconds = static_cast<double>(time.ticks() % ticks_per_minute) / static_cast<double>(ticks_per_second);
    return parts;
}

FileTime parts_to_filetime(DateParts const& parts)
{
    // Checked before they are narrowed to 16 bits, so year 67544 is not taken for 2008.
    bool const in_range = parts.year >= 1601 && parts.year <= 30827 && parts.month >= 1 && parts.month <= 12
        && parts.day >= 1 && parts.day <= 31 && parts.hour >= 0 && parts.hour <= 23 && parts.minute >= 0
        && parts.minute <= 59;
    if (!in_range)
        return {};
    SYSTEMTIME system {};
    system.wYear = static_cast<WORD>(parts.year);
    system.wMonth = static_cast<WORD>(parts.month);
    system.wDay = static_cast<WORD>(parts.day);
    system.wHour = static_cast<WORD>(parts.hour);
    system.wMinute = static_cast<WORD>(parts.minute);
    FILETIME minute {};
    if (!SystemTimeToFileTime(&system, &minute))
        return {};
    double second_ticks = std::round(parts.seconds * static_cast<double>(ticks_per_second));
    // Seconds are within a minute; anything far outside it is not a time.
    if (!(std::fabs(second_ticks) < 1e15))
        return {};
    std::int64_t ticks = 0;
    if (__builtin_add_overflow(FileTime(minute).ticks(), static_cast<std::int64_t>(second_ticks), &ticks))
        return {};
    return FileTime::from_ticks(ticks);
}
