#include <foundation/time/file_time.h>

#include "support/test_device.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t ticks_1970 = 116444736000000000;
// 5 March 2008, 09:07:05.250.
constexpr std::int64_t ticks_2008 = 128491816252500000;
constexpr std::int64_t ticks_per_minute = 600000000;

TEST(FileTimeValue, WordsAndTicks)
{
    FileTime time(0x89ABCDEF, 0x01234567);
    EXPECT_EQ(time.ticks(), 0x0123456789ABCDEF);
    EXPECT_EQ(FileTime::from_ticks(0x0123456789ABCDEF), time);
    FILETIME raw = time.to_filetime();
    EXPECT_EQ(FileTime(raw), time);
    EXPECT_EQ(FileTime().ticks(), 0);
}

TEST(FileTimeValue, CompareIsSigned)
{
    struct Case {
        FileTime a;
        FileTime b;
        int expected;
    };
    Case const cases[] = {
        { FileTime(0, 0x80000000), FileTime(0, 0), -1 },
        { FileTime(0, 0), FileTime(0, 0x80000000), 1 },
        { FileTime(1, 0), FileTime(2, 0), -1 },
        { FileTime(0xFFFFFFFF, 0), FileTime(0, 1), -1 },
        { FileTime(7, 7), FileTime(7, 7), 0 },
        // Far enough apart that their difference does not fit 64 bits.
        { FileTime::from_ticks(std::numeric_limits<std::int64_t>::min()),
            FileTime::from_ticks(std::numeric_limits<std::int64_t>::max()), -1 },
        { FileTime::from_ticks(std::numeric_limits<std::int64_t>::max()), FileTime::from_ticks(-1), 1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(compare_filetime(c.a, c.b), c.expected) << c.a.ticks() << " vs " << c.b.ticks();
}

TEST(FileTimeUnix, Conversions)
{
    EXPECT_EQ(unix_ms_to_filetime(0).ticks(), ticks_1970);
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(ticks_1970)), 0);
    // Sub-millisecond ticks are dropped, toward zero.
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(ticks_1970 + 19999)), 1);
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(ticks_1970 - 10000)), -1);
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(ticks_1970 - 1)), 0);
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(0)), -11644473600000);

    for (std::int64_t ms : { std::int64_t(1204708025250), std::int64_t(-1), std::int64_t(-11644473600000),
             std::int64_t(253402300799999) }) {
        FileTime time;
        ASSERT_TRUE(unix_ms_to_filetime(ms, time)) << ms;
        EXPECT_EQ(filetime_to_unix_ms(time), ms);
    }
    EXPECT_EQ(unix_ms_to_filetime(1204708025250).ticks(), ticks_2008);
}

TEST(FileTimeUnix, TimesOutsideTheTickRangeAreRejected)
{
    std::int64_t const latest = std::numeric_limits<std::int64_t>::max() / 10000 - 11644473600000;
    FileTime time = FileTime::from_ticks(42);
    ASSERT_TRUE(unix_ms_to_filetime(latest, time));
    EXPECT_EQ(time.ticks(), (latest + 11644473600000) * 10000);

    for (std::int64_t ms : { latest + 1, std::numeric_limits<std::int64_t>::max(), std::int64_t(-11644473600001),
             std::numeric_limits<std::int64_t>::min() }) {
        FileTime untouched = FileTime::from_ticks(42);
        EXPECT_FALSE(unix_ms_to_filetime(ms, untouched)) << ms;
        EXPECT_EQ(untouched.ticks(), 42);
        EXPECT_EQ(unix_ms_to_filetime(ms), FileTime()) << ms;
    }
}

TEST(FileTimeUnix, TimesWithTheHighBitSetConvertWithoutOverflow)
{
    auto lowest = FileTime::from_ticks(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(filetime_to_unix_ms(lowest), std::numeric_limits<std::int64_t>::min() / 10000 - 11644473600000);
    EXPECT_EQ(filetime_to_unix_ms(FileTime::from_ticks(-20000)), -2 - 11644473600000);
}

class FileTimeCalendarTest : public test::DeviceTest { };

TEST_F(FileTimeCalendarTest, SystemTimeConversions)
{
    SYSTEMTIME system = to_systemtime(FileTime::from_ticks(ticks_2008));
    EXPECT_EQ(system.wYear, 2008);
    EXPECT_EQ(system.wMonth, 3);
    EXPECT_EQ(system.wDay, 5);
    EXPECT_EQ(system.wDayOfWeek, 3);
    EXPECT_EQ(system.wHour, 9);
    EXPECT_EQ(system.wMinute, 7);
    EXPECT_EQ(system.wSecond, 5);
    EXPECT_EQ(system.wMilliseconds, 250);
    EXPECT_EQ(to_filetime(system).ticks(), ticks_2008);

    SYSTEMTIME zeros {};
    SYSTEMTIME failed = to_systemtime(FileTime(0, 0x80000000));
    EXPECT_EQ(std::memcmp(&failed, &zeros, sizeof zeros), 0);
    SYSTEMTIME invalid {};
    invalid.wYear = 2008;
    invalid.wMonth = 13;
    invalid.wDay = 1;
    EXPECT_EQ(to_filetime(invalid), FileTime());
}

TEST_F(FileTimeCalendarTest, PartsKeepEveryTick)
{
    // 22 November 2000, 12:34:56.789.
    DateParts parts = filetime_to_parts(FileTime::from_ticks(126193700967890000));
    EXPECT_EQ(parts.year, 2000);
    EXPECT_EQ(parts.month, 11);
    EXPECT_EQ(parts.day, 22);
    EXPECT_EQ(parts.hour, 12);
    EXPECT_EQ(parts.minute, 34);
    EXPECT_DOUBLE_EQ(parts.seconds, 56.789);
    EXPECT_DOUBLE_EQ(filetime_to_parts(FileTime::from_ticks(126193700967890001)).seconds, 56.7890001);
}

TEST_F(FileTimeCalendarTest, PartsRoundTripToTheTick)
{
    // Every tick offset within a minute must survive seconds as a double and back.
    std::int64_t const minute = ticks_2008 - ticks_2008 % ticks_per_minute;
    for (std::int64_t offset = 0; offset < ticks_per_minute; offset += 999983) {
        for (std::int64_t extra : { 0, 1, 7, 9999 }) {
            auto time = FileTime::from_ticks(minute + std::min(offset + extra, ticks_per_minute - 1));
            ASSERT_EQ(parts_to_filetime(filetime_to_parts(time)).ticks(), time.ticks()) << offset + extra;
        }
    }
    auto last = FileTime::from_ticks(minute + ticks_per_minute - 1);
    EXPECT_EQ(parts_to_filetime(filetime_to_parts(last)), last);
}

TEST_F(FileTimeCalendarTest, PartsOfNoDateGiveZero)
{
    DateParts parts;
    parts.year = 2008;
    parts.month = 2;
    parts.day = 30;
    EXPECT_EQ(parts_to_filetime(parts), FileTime());
    parts.day = 29;
    parts.seconds = 1e300;
    EXPECT_EQ(parts_to_filetime(parts), FileTime());
}

TEST_F(FileTimeCalendarTest, FieldsOutsideTheirRangeGiveZero)
{
    // Each is checked before it is narrowed: 67544 is 2008 in 16 bits, 65537 is 1.
    struct Case {
        int year, month, day, hour, minute;
    } const cases[] = {
        { 67544, 3, 5, 9, 7 }, { 1600, 12, 31, 0, 0 }, { 30828, 1, 1, 0, 0 }, { 2008, 65537, 5, 9, 7 },
        { 2008, 0, 5, 9, 7 }, { 2008, 3, 65541, 9, 7 }, { 2008, 3, -1, 9, 7 }, { 2008, 3, 5, 24, 0 },
        { 2008, 3, 5, -1, 0 }, { 2008, 3, 5, 9, 60 }, { 2008, 3, 5, 9, 65543 },
    };
    for (auto const& c : cases) {
        DateParts parts;
        parts.year = c.year;
        parts.month = c.month;
        parts.day = c.day;
        parts.hour = c.hour;
        parts.minute = c.minute;
        EXPECT_EQ(parts_to_filetime(parts), FileTime()) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
    DateParts last { 30827, 12, 31, 23, 59, 0.0 };
    EXPECT_NE(parts_to_filetime(last), FileTime());
}

} // namespace
