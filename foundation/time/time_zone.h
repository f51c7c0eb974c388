#pragma once

#include <foundation/time/file_time.h>

// The device's time-zone bias in minutes, daylight or standard bias included as the zone says:
// local time = UTC - bias.
int time_zone_bias();

// Message times are converted with the bias in force at the message's own time, from the zone's
// daylight rules (the day-in-month dates of GetTimeZoneInformation), so a message from the other
// season keeps its real hour. A zone without rules, or one that cannot be read, converts with
// time_zone_bias().
FileTime utc_to_local_time(FileTime const& utc);
// The inverse for a local time. Where the clock is put back, the hour that occurs twice is taken
// as the first one (daylight time); where it is put forward, the hour that never occurs is taken
// as standard time (the clock not yet moved).
FileTime local_to_utc_time(FileTime const& local);
