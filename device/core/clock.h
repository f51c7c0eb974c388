// Calendar arithmetic and the device's zone, shared by the time services and file times.
#pragma once

#include <device/base.h>

#include <cstdint>

namespace device::detail {

constexpr std::int64_t k_ticks_per_second = 10000000; // FILETIME units: 100 ns
constexpr std::int64_t k_ticks_per_minute = 60 * k_ticks_per_second;
// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr std::int64_t k_unix_epoch_ticks = 116444736000000000LL;

std::int64_t filetime_ticks(const FILETIME& time);
FILETIME ticks_filetime(std::int64_t ticks);
// The host's current time as FILETIME ticks.
std::int64_t now_ticks();
// Unix seconds and nanoseconds (a host file time) as FILETIME ticks.
std::int64_t unix_to_ticks(std::int64_t seconds, long nanoseconds);

// Calendar conversion; false for an invalid date or a negative time.
bool system_to_ticks(const SYSTEMTIME& time, std::int64_t& ticks);
bool ticks_to_system(std::int64_t ticks, SYSTEMTIME& time);

// Minutes to add to local time to get UTC now (the zone's bias plus the bias in force now).
LONG zone_bias_minutes();

// Called after every move of the tick count, so waits on it (the message queues' timers) wake.
void on_tick_offset_change(void (*listener)());

} // namespace device::detail
