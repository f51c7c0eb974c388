#include "support/test_device.h"
#include "time_helpers.h"

#include <device/control.h>
#include <device/time.h>

#include <chrono>
#include <thread>

namespace {

using test::system_time;

ULONGLONG ticks(FILETIME const& f) { return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

TEST(Clock, SystemTimeToFileTimeKnownValues)
{
    struct Case {
        SYSTEMTIME time;
        ULONGLONG ticks;
        WORD day_of_week;
    } const cases[] = {
        { system_time(1601, 1, 1), 0, 1 },
        { system_time(1970, 1, 1), 116444736000000000ULL, 4 },
        { system_time(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL, 2 },
        { system_time(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ULL, 2 },
    };
    for (auto const& c : cases) {
        FILETIME f {};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &f));
        EXPECT_EQ(ticks(f), c.ticks);
        SYSTEMTIME back {};
        ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMinute, c.time.wMinute);
        EXPECT_EQ(back.wSecond, c.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.day_of_week);
    }
}

TEST(Clock, InvalidFieldsFail)
{
    SYSTEMTIME const invalid[] = {
        system_time(1600, 12, 31), system_time(2023, 2, 29), system_time(1900, 2, 29), system_time(2024, 13, 1),
        system_time(2024, 0, 1), system_time(2024, 4, 31), system_time(2024, 1, 0), system_time(2024, 1, 1, 24),
        system_time(2024, 1, 1, 0, 60), system_time(2024, 1, 1, 0, 0, 60), system_time(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (auto const& t : invalid) {
        FILETIME f {};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&t, &f)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    FILETIME leap {};
    auto feb29 = system_time(2000, 2, 29);
    EXPECT_TRUE(SystemTimeToFileTime(&feb29, &leap));

    FILETIME negative { 0, 0x80000000u };
    SYSTEMTIME out {};
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &out));
}

TEST(Clock, TickCountWrapsWithTheOffset)
{
    device::set_tick_offset(0);
    DWORD base = GetTickCount();
    // Bring the count to 50 ms before the wrap.
    device::set_tick_offset(0xFFFFFFFFu - base - 49);
    DWORD before = GetTickCount();
    EXPECT_GE(before, 0xFFFFFFFFu - 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    DWORD after = GetTickCount();
    EXPECT_LT(after, 1000u);
    // Unsigned difference still gives the elapsed time across the wrap.
    EXPECT_GE(after - before, 100u);
    EXPECT_LT(after - before, 5000u);
    device::set_tick_offset(0);
}

class LocalClock : public test::DeviceTest {};

TEST_F(LocalClock, LocalTimeFollowsTheZoneBias)
{
    // UTC+2 in daylight time: bias -60, daylight bias -60.
    device::set_config("time_zone_bias", "-60");
    device::set_config("time_zone_daylight_bias", "-60");
    device::set_config("time_zone_mode", "2");
    SYSTEMTIME utc {}, local {};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME u {}, l {};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &u));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &l));
    auto difference = static_cast<long long>(ticks(l) - ticks(u)) / 10000000LL;
    EXPECT_NEAR(static_cast<double>(difference), 7200.0, 2.0);
}

} // namespace
