// The device's time zone from its configuration: a bias and, optionally, daylight rules in the
// "day-in-month" form GetTimeZoneInformation reports, so the bias in force at any moment is known.
#pragma once

#include "state.h"

#include <device/time.h>

#include <cstdint>

namespace device::detail {

// Configuration keys: time_zone_bias, time_zone_standard_bias, time_zone_daylight_bias (minutes),
// time_zone_daylight_date and time_zone_standard_date ("MONTH WEEK WEEKDAY HH:MM": the WEEK-th
// (1 to 4, 5 the last) WEEKDAY (0 Sunday) of MONTH, at that local time; the change to daylight
// time counts in standard time, the change back in daylight time), and time_zone_mode, the fixed
// mode (1 standard, 2 daylight) of a zone without daylight rules.
struct Zone {
    LONG bias { 0 };
    LONG standard_bias { 0 };
    LONG daylight_bias { 0 };
    // wMonth 0: no daylight rules.
    SYSTEMTIME standard_date {};
    SYSTEMTIME daylight_date {};
    DWORD fixed_mode { TIME_ZONE_ID_UNKNOWN };

    bool has_rules() const { return standard_date.wMonth != 0 && daylight_date.wMonth != 0; }
};

Zone read_zone(ConfigValues const& config);
// The zone of a configuration snapshot, parsed once for each version of the file (the time calls
// ask for it once per call, a store scan once per message).
Zone zone_of(std::shared_ptr<ConfigValues const> const& config);

// TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT at a UTC moment (FILETIME ticks); the fixed
// mode for a zone without rules.
DWORD zone_mode_at(Zone const& zone, std::int64_t utc_ticks);
// Minutes to add to local time to get UTC at that moment.
LONG zone_bias_at(Zone const& zone, std::int64_t utc_ticks);

} // namespace device::detail
