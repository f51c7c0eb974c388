// Message times converted with the bias in force at their own time, by the zone's daylight rules.
#include <foundation/time/time_zone.h>

#include "device/time_helpers.h"
#include "support/test_device.h"

#include <device/control.h>

#include <string>

namespace {

FileTime at(int year, int month, int day, int hour, int minute)
{
    return to_filetime(test::system_time(static_cast<WORD>(year), static_cast<WORD>(month), static_cast<WORD>(day),
        static_cast<WORD>(hour), static_cast<WORD>(minute)));
}

std::string text_of(FileTime const& time)
{
    auto t = to_systemtime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

class TimeZoneRulesTest : public test::DeviceTest {
protected:
    void central_europe() { test::use_central_european_time(); }
    // Sydney: ten hours east, eleven from the first Sunday of October to the first of April.
    void sydney()
    {
        device::set_config("time_zone_bias", "-600");
        device::set_config("time_zone_standard_bias", "0");
        device::set_config("time_zone_daylight_bias", "-60");
        device::set_config("time_zone_daylight_date", "10 1 0 02:00");
        device::set_config("time_zone_standard_date", "4 1 0 03:00");
    }
};

struct Case {
    FileTime utc;
    FileTime local;
};

TEST_F(TimeZoneRulesTest, EachTimeTakesTheBiasOfItsSeasonAcrossBothChanges)
{
    // 2024: summer time from 31 March to 27 October in Europe; from 6 October (and until 7 April)
    // in Sydney. Each case reads one minute before and at a change.
    Case const europe[] = {
        { at(2024, 1, 15, 12, 0), at(2024, 1, 15, 13, 0) },
        { at(2024, 7, 15, 12, 0), at(2024, 7, 15, 14, 0) },
        { at(2024, 3, 31, 0, 59), at(2024, 3, 31, 1, 59) },
        { at(2024, 3, 31, 1, 0), at(2024, 3, 31, 3, 0) },
        { at(2024, 10, 27, 0, 59), at(2024, 10, 27, 2, 59) },
        { at(2024, 10, 27, 1, 0), at(2024, 10, 27, 2, 0) },
        { at(2023, 12, 31, 23, 30), at(2024, 1, 1, 0, 30) },
    };
    Case const southern[] = {
        { at(2024, 1, 15, 0, 0), at(2024, 1, 15, 11, 0) },
        { at(2024, 7, 15, 0, 0), at(2024, 7, 15, 10, 0) },
        { at(2024, 4, 6, 15, 59), at(2024, 4, 7, 2, 59) },
        { at(2024, 4, 6, 16, 0), at(2024, 4, 7, 2, 0) },
        { at(2024, 10, 5, 15, 59), at(2024, 10, 6, 1, 59) },
        { at(2024, 10, 5, 16, 0), at(2024, 10, 6, 3, 0) },
        { at(2024, 12, 31, 13, 30), at(2025, 1, 1, 0, 30) },
    };
    central_europe();
    for (auto const& c : europe)
        EXPECT_EQ(text_of(utc_to_local_time(c.utc)), text_of(c.local)) << "Europe, UTC " << text_of(c.utc);
    sydney();
    for (auto const& c : southern)
        EXPECT_EQ(text_of(utc_to_local_time(c.utc)), text_of(c.local)) << "Sydney, UTC " << text_of(c.utc);
}

TEST_F(TimeZoneRulesTest, LocalTimesGoBackToTheirMomentAndTheChangeHoursFollowTheRule)
{
    central_europe();
    Case const cases[] = {
        { at(2024, 1, 15, 12, 0), at(2024, 1, 15, 13, 0) },
        { at(2024, 7, 15, 12, 0), at(2024, 7, 15, 14, 0) },
        { at(2024, 3, 31, 0, 59), at(2024, 3, 31, 1, 59) },
        { at(2024, 3, 31, 1, 0), at(2024, 3, 31, 3, 0) },
        { at(2024, 10, 27, 0, 59), at(2024, 10, 27, 2, 59) },
        { at(2024, 10, 27, 2, 0), at(2024, 10, 27, 3, 0) },
        // 02:30 on 27 October happens twice: the first, in summer time.
        { at(2024, 10, 27, 0, 30), at(2024, 10, 27, 2, 30) },
        // 02:30 on 31 March never happens: taken as winter time.
        { at(2024, 3, 31, 1, 30), at(2024, 3, 31, 2, 30) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(text_of(local_to_utc_time(c.local)), text_of(c.utc)) << "local " << text_of(c.local);
}

TEST_F(TimeZoneRulesTest, AZoneWithoutRulesOrInformationUsesItsCurrentBias)
{
    device::set_config("time_zone_bias", "-180");
    EXPECT_EQ(text_of(utc_to_local_time(at(2024, 7, 1, 12, 0))), "2024-07-01 15:00");
    EXPECT_EQ(text_of(local_to_utc_time(at(2024, 1, 1, 15, 0))), "2024-01-01 12:00");
    central_europe();
    device::fail("GetTimeZoneInformation", 1);
    EXPECT_EQ(text_of(utc_to_local_time(at(2024, 7, 1, 12, 0))), "2024-07-01 12:00");
}

} // namespace
