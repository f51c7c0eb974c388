#include "time_zone.h"

#include "clock.h"

#include <cstdio>
#include <mutex>

namespace device::detail {
namespace {

// "MONTH WEEK WEEKDAY HH:MM"; the zero SYSTEMTIME (no rule) for anything else.
SYSTEMTIME parse_rule(std::string const& text)
{
    unsigned month = 0, week = 0, weekday = 0, hour = 0, minute = 0;
    char end = 0;
    SYSTEMTIME rule {};
    if (std::sscanf(text.c_str(), "%u %u %u %u:%u%c", &month, &week, &weekday, &hour, &minute, &end) != 5
        || month < 1 || month > 12 || week < 1 || week > 5 || weekday > 6 || hour > 23 || minute > 59)
        return rule;
    rule.wMonth = static_cast<WORD>(month);
    rule.wDay = static_cast<WORD>(week);
    rule.wDayOfWeek = static_cast<WORD>(weekday);
    rule.wHour = static_cast<WORD>(hour);
    rule.wMinute = static_cast<WORD>(minute);
    return rule;
}

constexpr std::int64_t k_ticks_per_day = 86400 * k_ticks_per_second;

// The local time (FILETIME ticks) at which a day-in-month rule falls in a year.
std::int64_t rule_ticks(SYSTEMTIME const& rule, int year)
{
    SYSTEMTIME first {};
    first.wYear = static_cast<WORD>(year);
    first.wMonth = rule.wMonth;
    first.wDay = 1;
    std::int64_t ticks = 0;
    if (!system_to_ticks(first, ticks))
        return 0;
    std::int64_t day = ticks / k_ticks_per_day;
    // 1601-01-01 was a Monday (weekday 1).
    int weekday = static_cast<int>((day + 1) % 7);
    int date = 1 + (rule.wDayOfWeek - weekday + 7) % 7 + 7 * (rule.wDay - 1);
    SYSTEMTIME probe = first;
    probe.wDay = static_cast<WORD>(date);
    // The fifth week is the last one: step back while the month has no such day.
    while (!system_to_ticks(probe, ticks))
        probe.wDay = static_cast<WORD>(probe.wDay - 7);
    return ticks + rule.wHour * 3600 * k_ticks_per_second + rule.wMinute * k_ticks_per_minute;
}

} // namespace

Zone read_zone(ConfigValues const& config)
{
    Zone zone;
    zone.bias = static_cast<LONG>(config_int(config, "time_zone_bias", 0));
    zone.standard_bias = static_cast<LONG>(config_int(config, "time_zone_standard_bias", 0));
    zone.daylight_bias = static_cast<LONG>(config_int(config, "time_zone_daylight_bias", 0));
    zone.standard_date = parse_rule(config_text(config, "time_zone_standard_date", ""));
    zone.daylight_date = parse_rule(config_text(config, "time_zone_daylight_date", ""));
    if (!zone.has_rules()) {
        zone.standard_date = {};
        zone.daylight_date = {};
    }
    auto mode = config_int(config, "time_zone_mode", TIME_ZONE_ID_UNKNOWN);
    if (mode == TIME_ZONE_ID_STANDARD || mode == TIME_ZONE_ID_DAYLIGHT)
        zone.fixed_mode = static_cast<DWORD>(mode);
    return zone;
}

Zone zone_of(std::shared_ptr<ConfigValues const> const& config)
{
    // Not thread_local: a thread-local object with a destructor would keep a library that carries
    // the device (the setup library) from ever being unloaded.
    struct Parsed {
        std::mutex lock;
        std::shared_ptr<ConfigValues const> config;
        Zone zone;
    };
    static Parsed parsed;
    std::lock_guard guard(parsed.lock);
    if (config != parsed.config) {
        parsed.zone = read_zone(*config);
        parsed.config = config;
    }
    return parsed.zone;
}

DWORD zone_mode_at(Zone const& zone, std::int64_t utc_ticks)
{
    if (!zone.has_rules())
        return zone.fixed_mode;
    SYSTEMTIME local {};
    if (!ticks_to_system(utc_ticks - std::int64_t(zone.bias + zone.standard_bias) * k_ticks_per_minute, local))
        return TIME_ZONE_ID_STANDARD;
    // Both changes as UTC moments of the local year.
    auto to_daylight = rule_ticks(zone.daylight_date, local.wYear) + std::int64_t(zone.bias + zone.standard_bias) * k_ticks_per_minute;
    auto to_standard = rule_ticks(zone.standard_date, local.wYear) + std::int64_t(zone.bias + zone.daylight_bias) * k_ticks_per_minute;
    bool daylight = to_daylight < to_standard ? utc_ticks >= to_daylight && utc_ticks < to_standard
                                              : utc_ticks >= to_daylight || utc_ticks < to_standard;
    return daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

LONG zone_bias_at(Zone const& zone, std::int64_t utc_ticks)
{
    switch (zone_mode_at(zone, utc_ticks)) {
    case TIME_ZONE_ID_STANDARD:
        return zone.bias + zone.standard_bias;
    case TIME_ZONE_ID_DAYLIGHT:
        return zone.bias + zone.daylight_bias;
    default:
        return zone.bias;
    }
}

} // namespace device::detail
