// SYSTEMTIME/FILETIME conversion on the proleptic Gregorian calendar, the clocks and the tick count.
#include "clock.h"
#include "state.h"
#include "time_zone.h"

#include <device/control.h>
#include <device/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace device::detail {
namespace {

std::atomic<std::uint32_t> g_tick_offset { 0 };

constexpr bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int days_in_month(int year, int month)
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the date (negative before it).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, unsigned& month, unsigned& day)
{
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (month <= 2));
}

constexpr std::int64_t k_days_1601_to_1970 = -days_from_civil(1601, 1, 1);

} // namespace

std::int64_t filetime_ticks(const FILETIME& time)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME ticks_filetime(std::int64_t ticks)
{
    auto value = static_cast<std::uint64_t>(ticks);
    return { static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32) };
}

std::int64_t unix_to_ticks(std::int64_t seconds, long nanoseconds)
{
    return k_unix_epoch_ticks + seconds * k_ticks_per_second + nanoseconds / 100;
}

std::int64_t now_ticks()
{
    // clock=UNIX_MS freezes the wall clock there (the tick count runs on), for exact pictures.
    auto frozen = config_int("clock", -1);
    if (frozen >= 0)
        return unix_to_ticks(frozen / 1000, long(frozen % 1000) * 1000000L);
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return unix_to_ticks(now.tv_sec, now.tv_nsec);
}

LONG zone_bias_minutes() { return zone_bias_at(zone_of(config_snapshot()), now_ticks()); }

bool system_to_ticks(const SYSTEMTIME& t, std::int64_t& ticks)
{
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1
        || t.wDay > days_in_month(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59
        || t.wMilliseconds > 999)
        return false;
    std::int64_t days = days_from_civil(t.wYear, t.wMonth, t.wDay) + k_days_1601_to_1970;
    std::int64_t seconds = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
    ticks = seconds * k_ticks_per_second + std::int64_t(t.wMilliseconds) * 10000;
    return true;
}

bool ticks_to_system(std::int64_t ticks, SYSTEMTIME& t)
{
    if (ticks < 0)
        return false;
    std::int64_t days = ticks / (86400 * k_ticks_per_second);
    std::int64_t rest = ticks % (86400 * k_ticks_per_second);
    int year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days - k_days_1601_to_1970, year, month, day);
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    t.wHour = static_cast<WORD>(rest / (3600 * k_ticks_per_second));
    t.wMinute = static_cast<WORD>(rest / k_ticks_per_minute % 60);
    t.wSecond = static_cast<WORD>(rest / k_ticks_per_second % 60);
    t.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
    return true;
}

} // namespace device::detail

namespace device::detail {
namespace {
std::atomic<void (*)()> g_tick_listener { nullptr };
} // namespace

void on_tick_offset_change(void (*listener)()) { g_tick_listener = listener; }
} // namespace device::detail

void device::set_tick_offset(std::uint32_t offset)
{
    detail::g_tick_offset = offset;
    if (auto listener = detail::g_tick_listener.load())
        listener();
}

namespace {

std::uint64_t host_milliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// While frozen, the host's part of the tick count stays at this value (0: not frozen).
std::atomic<std::uint64_t> g_frozen_host_ms { 0 };

} // namespace

void device::freeze_tick_count(bool frozen)
{
    g_frozen_host_ms = frozen ? std::max<std::uint64_t>(host_milliseconds(), 1) : 0;
    if (auto listener = detail::g_tick_listener.load())
        listener();
}

DWORD GetTickCount()
{
    std::uint64_t ms = g_frozen_host_ms.load(std::memory_order_relaxed);
    if (ms == 0)
        ms = host_milliseconds();
    return static_cast<DWORD>(ms + device::detail::g_tick_offset.load(std::memory_order_relaxed));
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time)
        device::detail::ticks_to_system(device::detail::now_ticks(), *time);
}

void GetLocalTime(SYSTEMTIME* time)
{
    using namespace device::detail;
    if (time)
        ticks_to_system(now_ticks() - std::int64_t(zone_bias_minutes()) * k_ticks_per_minute, *time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system, FILETIME* file)
{
    std::int64_t ticks = 0;
    if (device::detail::enter("SystemTimeToFileTime") || !system || !file
        || !device::detail::system_to_ticks(*system, ticks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *file = device::detail::ticks_filetime(ticks);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file, SYSTEMTIME* system)
{
    if (device::detail::enter("FileTimeToSystemTime") || !file || !system
        || !device::detail::ticks_to_system(device::detail::filetime_ticks(*file), *system)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
