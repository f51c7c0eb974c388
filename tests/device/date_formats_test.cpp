#include "support/test_device.h"
#include "time_helpers.h"

#include <device/control.h>
#include <device/time.h>

namespace {

class DateFormats : public test::DeviceTest {};

SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    auto t = test::system_time(year, month, day, hour, minute, second);
    t.wDayOfWeek = 6; // wrong on purpose: the day of the week comes from the date
    return t;
}

std::u16string date(DWORD flags, SYSTEMTIME const& t, LPCWSTR format = nullptr)
{
    char16_t buffer[128] {};
    int n = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &t, format, buffer, 128);
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n - 1)) : u"<failed>";
}

std::u16string time(DWORD flags, SYSTEMTIME const& t, LPCWSTR format = nullptr)
{
    char16_t buffer[128] {};
    int n = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &t, format, buffer, 128);
    return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n - 1)) : u"<failed>";
}

TEST_F(DateFormats, ProfilesOfTheLocale)
{
    auto wednesday = at(2000, 11, 22, 15, 4, 5);
    auto morning = at(2024, 3, 5, 0, 7, 9);
    struct Case {
        const char* locale;
        std::u16string short_date, long_date, year_month, time, time_no_seconds, morning_time;
    } const cases[] = {
        { "en-US", u"11/22/2000", u"Wednesday, November 22, 2000", u"November, 2000", u"3:04:05 PM", u"3:04 PM", u"12:07:09 AM" },
        { "de-DE", u"22.11.2000", u"Mittwoch, 22. November 2000", u"November 2000", u"15:04:05", u"15:04", u"00:07:09" },
        { "iso", u"2000-11-22", u"Wednesday, 2000-11-22", u"2000-11", u"15:04:05", u"15:04", u"00:07:09" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.locale);
        device::set_config("locale", c.locale);
        EXPECT_EQ(date(DATE_SHORTDATE, wednesday), c.short_date);
        EXPECT_EQ(date(0, wednesday), c.short_date);
        EXPECT_EQ(date(DATE_LONGDATE, wednesday), c.long_date);
        EXPECT_EQ(date(DATE_YEARMONTH, wednesday), c.year_month);
        EXPECT_EQ(time(0, wednesday), c.time);
        EXPECT_EQ(time(TIME_NOSECONDS, wednesday), c.time_no_seconds);
        EXPECT_EQ(time(0, morning), c.morning_time);
    }
}

TEST_F(DateFormats, PictureElements)
{
    auto t = at(2009, 3, 1, 9, 5, 7); // a Sunday
    struct Case {
        LPCWSTR picture;
        std::u16string expected;
    } const dates[] = {
        { u"d dd ddd dddd", u"1 01 Sun Sunday" },
        { u"M MM MMM MMMM", u"3 03 Mar March" },
        { u"y yy yyyy", u"9 09 2009" },
        { u"MMMM dd", u"March 01" },
        { u"'Day' d 'of' MMMM", u"Day 1 of March" },
        { u"dd''MM", u"01'03" },
        { u"'it''s' d", u"it's 1" },
        { u"hh:mm", u"hh:mm" }, // time letters are text in a date
    };
    for (auto const& c : dates)
        EXPECT_EQ(date(0, t, c.picture), c.expected) << std::string(c.picture, c.picture + 4);
    struct TimeCase {
        LPCWSTR picture;
        DWORD flags;
        std::u16string expected;
    } const times[] = {
        { u"h hh H HH m mm s ss t tt", 0, u"9 09 9 09 5 05 7 07 A AM" },
        { u"h:mm:ss tt", TIME_NOSECONDS, u"9:05 AM" },
        { u"h:mm:ss tt", TIME_NOMINUTESORSECONDS, u"9 AM" },
        { u"h:mm:ss tt", TIME_NOTIMEMARKER, u"9:05:07" },
        { u"hh:mm:ss tt", TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, u"09:05:07" },
        { u"'at' HH'h'mm", 0, u"at 09h05" },
        { u"'at' HH'h'mm", TIME_NOSECONDS, u"at 09h05" },
    };
    for (auto const& c : times)
        EXPECT_EQ(time(c.flags, t, c.picture), c.expected) << std::string(c.picture, c.picture + 4);
    auto evening = at(2009, 3, 1, 21, 0, 0);
    device::set_config("locale", "de-DE");
    EXPECT_EQ(date(0, t, u"dddd, d. MMMM"), u"Sonntag, 1. März");
    EXPECT_EQ(time(0, evening, u"h:mm tt"), u"9:00 ");
}

TEST_F(DateFormats, BuffersFlagsAndInvalidInput)
{
    auto t = at(2000, 11, 22, 10, 0, 0);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, nullptr, 0), 11);
    char16_t small[10];
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, small, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char16_t fits[11];
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, fits, 11), 11);
    // A picture and a date flag together are refused.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &t, u"d", fits, 11), 0);
    auto bad = at(2001, 2, 29);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, fits, 11), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    auto bad_time = at(2000, 1, 1, 24);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad_time, nullptr, fits, 11), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The explicit German locale id formats German whatever the configuration says.
    char16_t german[32];
    ASSERT_GT(GetDateFormatW(0x0407, DATE_SHORTDATE, &t, nullptr, german, 32), 0);
    EXPECT_EQ(std::u16string(german), u"22.11.2000");
}

TEST_F(DateFormats, ZoneAndLanguageFromTheConfiguration)
{
    device::set_config("time_zone_bias", "-60");
    device::set_config("time_zone_standard_bias", "0");
    device::set_config("time_zone_daylight_bias", "-60");
    device::set_config("time_zone_mode", "2");
    device::set_config("time_zone_standard_name", "W. Europe Standard Time");
    TIME_ZONE_INFORMATION zone {};
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(std::u16string(zone.StandardName), u"W. Europe Standard Time");
    device::fail("GetTimeZoneInformation", 1);
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);

    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
    device::set_config("language", "0x0407");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
}

TEST_F(DateFormats, DaylightRulesAreReportedAndDecideTheModeNow)
{
    test::use_central_european_time();
    TIME_ZONE_INFORMATION zone {};
    DWORD northern = GetTimeZoneInformation(&zone);
    EXPECT_EQ(zone.DaylightDate.wYear, 0) << "day-in-month form";
    EXPECT_EQ(zone.DaylightDate.wMonth, 3);
    EXPECT_EQ(zone.DaylightDate.wDay, 5) << "the last week";
    EXPECT_EQ(zone.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(zone.DaylightDate.wHour, 2);
    EXPECT_EQ(zone.StandardDate.wMonth, 10);
    EXPECT_EQ(zone.StandardDate.wHour, 3);

    // The same changes the other way round: whatever today is, one zone is in daylight time
    // and the other is not, and the local time follows the bias in force.
    device::set_config("time_zone_daylight_date", "10 5 0 03:00");
    device::set_config("time_zone_standard_date", "3 5 0 02:00");
    DWORD southern = GetTimeZoneInformation(&zone);
    ASSERT_TRUE(northern == TIME_ZONE_ID_STANDARD || northern == TIME_ZONE_ID_DAYLIGHT);
    ASSERT_TRUE(southern == TIME_ZONE_ID_STANDARD || southern == TIME_ZONE_ID_DAYLIGHT);
    EXPECT_NE(northern, southern);
    SYSTEMTIME utc {};
    SYSTEMTIME local {};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    int hours = (local.wHour - utc.wHour + 24) % 24;
    EXPECT_EQ(hours, southern == TIME_ZONE_ID_DAYLIGHT ? 2 : 1);

    // A rule that is not one leaves the zone without daylight rules, in its fixed mode.
    device::set_config("time_zone_daylight_date", "13 5 0 03:00");
    device::set_config("time_zone_mode", "0");
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(zone.DaylightDate.wMonth, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 0);
}

} // namespace
