#include <foundation/time/time_zone.h>

#include <device/time.h>

namespace {

constexpr std::int64_t ticks_per_minute = 600000000;
constexpr std::int64_t ticks_per_day = 24 * 60 * ticks_per_minute;

int bias_of(DWORD mode, TIME_ZONE_INFORMATION const& info)
{
    switch (mode) {
    case TIME_ZONE_ID_STANDARD:
        return info.Bias + info.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT:
        return info.Bias + info.DaylightBias;
    default:
        return info.Bias;
    }
}

// The zone as GetTimeZoneInformation gives it; `rules` when it has both change dates.
struct Zone {
    TIME_ZONE_INFORMATION info {};
    DWORD mode { TIME_ZONE_ID_INVALID };
    bool rules { false };
    int standard() const { return info.Bias + info.StandardBias; }
    int daylight() const { return info.Bias + info.DaylightBias; }
};

Zone read_zone()
{
    Zone zone;
    zone.mode = GetTimeZoneInformation(&zone.info);
    zone.rules = zone.mode != TIME_ZONE_ID_INVALID && zone.info.StandardDate.wMonth != 0
        && zone.info.DaylightDate.wMonth != 0;
    return zone;
}

bool same_rule(SYSTEMTIME const& a, SYSTEMTIME const& b)
{
    return a.wMonth == b.wMonth && a.wDay == b.wDay && a.wDayOfWeek == b.wDayOfWeek && a.wHour == b.wHour
        && a.wMinute == b.wMinute;
}

// The local time of a day-in-month rule (the wDay-th wDayOfWeek of wMonth, 5 the last) in a year;
// 0 when the year has no such date.
std::int64_t change_ticks(SYSTEMTIME const& rule, WORD year)
{
    SYSTEMTIME first {};
    first.wYear = year;
    first.wMonth = rule.wMonth;
    first.wDay = 1;
    SYSTEMTIME next = first;
    next.wYear = rule.wMonth == 12 ? static_cast<WORD>(year + 1) : year;
    next.wMonth = rule.wMonth == 12 ? 1 : static_cast<WORD>(rule.wMonth + 1);
    std::int64_t start = to_filetime(first).ticks();
    std::int64_t end = to_filetime(next).ticks();
    if (start == 0 || end == 0)
        return 0;
    // 1 January 1601 was a Monday.
    int weekday = static_cast<int>((start / ticks_per_day + 1) % 7);
    std::int64_t day = (rule.wDayOfWeek - weekday + 7) % 7 + 7 * (rule.wDay - 1);
    while (day > 0 && start + day * ticks_per_day >= end)
        day -= 7;
    return start + day * ticks_per_day + (rule.wHour * 60 + rule.wMinute) * ticks_per_minute;
}

// Both changes of a year as local times: to daylight time (counted in standard time) and back
// (counted in daylight time).
struct Changes {
    std::int64_t to_daylight { 0 };
    std::int64_t to_standard { 0 };
};

// The changes of the year that holds `ticks` (a local time). The last year is kept with where it
// begins and ends: a scan of a store meets the same few years, and finds its year without a
// calendar conversion.
Changes changes_of(Zone const& zone, std::int64_t ticks)
{
    struct Kept {
        std::int64_t begins { 0 };
        std::int64_t ends { 0 };
        SYSTEMTIME daylight_date {};
        SYSTEMTIME standard_date {};
        Changes changes;
    };
    thread_local Kept kept;
    if (ticks >= kept.begins && ticks < kept.ends && same_rule(kept.daylight_date, zone.info.DaylightDate)
        && same_rule(kept.standard_date, zone.info.StandardDate))
        return kept.changes;
    SYSTEMTIME year {};
    year.wYear = to_systemtime(FileTime::from_ticks(ticks)).wYear;
    year.wMonth = 1;
    year.wDay = 1;
    SYSTEMTIME next = year;
    next.wYear = static_cast<WORD>(year.wYear + 1);
    kept.begins = to_filetime(year).ticks();
    kept.ends = to_filetime(next).ticks();
    kept.daylight_date = zone.info.DaylightDate;
    kept.standard_date = zone.info.StandardDate;
    kept.changes = { change_ticks(zone.info.DaylightDate, year.wYear), change_ticks(zone.info.StandardDate, year.wYear) };
    if (kept.begins == 0 || kept.ends == 0)
        kept.ends = kept.begins;
    return kept.changes;
}

// Whether `ticks` lies in [from, to), a period that may run over the end of the year.
bool within(std::int64_t ticks, std::int64_t from, std::int64_t to)
{
    return from < to ? ticks >= from && ticks < to : ticks >= from || ticks < to;
}

} // namespace

int time_zone_bias()
{
    TIME_ZONE_INFORMATION info {};
    return bias_of(GetTimeZoneInformation(&info), info);
}

FileTime utc_to_local_time(FileTime const& utc)
{
    Zone const zone = read_zone();
    int bias = bias_of(zone.mode, zone.info);
    if (zone.rules) {
        std::int64_t as_standard = utc.ticks() - zone.standard() * ticks_per_minute;
        Changes const changes = changes_of(zone, as_standard);
        bool daylight = changes.to_daylight != 0 && changes.to_standard != 0
            && within(utc.ticks(), changes.to_daylight + zone.standard() * ticks_per_minute,
                changes.to_standard + zone.daylight() * ticks_per_minute);
        bias = daylight ? zone.daylight() : zone.standard();
    }
    return FileTime::from_ticks(utc.ticks() - bias * ticks_per_minute);
}

FileTime local_to_utc_time(FileTime const& local)
{
    Zone const zone = read_zone();
    int bias = bias_of(zone.mode, zone.info);
    if (zone.rules) {
        Changes const changes = changes_of(zone, local.ticks());
        // Daylight time on the clock runs from the first minute after the jump forward to the
        // moment the clock goes back.
        std::int64_t forward = (zone.standard() - zone.daylight()) * ticks_per_minute;
        bool daylight = changes.to_daylight != 0 && changes.to_standard != 0
            && within(local.ticks(), changes.to_daylight + forward, changes.to_standard);
        bias = daylight ? zone.daylight() : zone.standard();
    }
    return FileTime::from_ticks(local.ticks() + bias * ticks_per_minute);
}
