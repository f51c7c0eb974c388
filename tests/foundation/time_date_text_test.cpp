#include <foundation/time/date_text.h>
#include <foundation/time/time_zone.h>

#include "support/test_device.h"

#include <device/control.h>

namespace {

std::string narrow(std::u16string const& text)
{
    std::string result;
    for (char16_t unit : text)
        result += unit < 0x80 ? static_cast<char>(unit) : '?';
    return result;
}

// 22 November 2000, 12:34:56.789 and 3 February 2001, 09:05:00.
FileTime const november = FileTime::from_ticks(126193700967890000);
FileTime const february = FileTime::from_ticks(126256647000000000);

class DateTextTest : public test::DeviceTest { };

TEST_F(DateTextTest, TextsOfEachLocale)
{
    struct Case {
        char const* locale;
        char const* time;
        char const* time_with_seconds;
        char const* short_date;
        char const* long_date;
        char const* year_month;
        char const* long_day_month;
        char const* short_day_month;
    };
    Case const cases[] = {
        { "en-US", "12:34 PM", "12:34:56 PM", "11/22/2000", "Wednesday, November 22, 2000", "November, 2000",
            "November 22", "11.22" },
        { "de-DE", "12:34", "12:34:56", "22.11.2000", "Mittwoch, 22. November 2000", "November 2000", "22 November",
            "22.11" },
        { "iso", "12:34", "12:34:56", "2000-11-22", "Wednesday, 2000-11-22", "2000-11", "November 22", "11.22" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.locale);
        device::set_config("locale", c.locale);
        EXPECT_EQ(narrow(time_text(november)), c.time);
        EXPECT_EQ(narrow(format_time(november, true)), c.time_with_seconds);
        EXPECT_EQ(narrow(date_text(november, false)), c.short_date);
        EXPECT_EQ(narrow(date_text(november, true)), c.long_date);
        EXPECT_EQ(narrow(format_date(november, true, false, true)), c.year_month);
        EXPECT_EQ(narrow(day_month_text(november, true)), c.long_day_month);
        EXPECT_EQ(narrow(day_month_text(november, false)), c.short_day_month);
    }
}

TEST_F(DateTextTest, MonthNameAloneAndAMorningTime)
{
    EXPECT_EQ(format_date(february, true, false, false), u"February");
    EXPECT_EQ(format_date(february, false, false, false), u"Feb");
    EXPECT_EQ(day_month_text(february, true), u"February 03");
    EXPECT_EQ(time_text(february), u"9:05 AM");
}

TEST_F(DateTextTest, DayMonthPatternFollowsTheCurrentLocale)
{
    device::set_config("locale", "en-US");
    EXPECT_EQ(day_month_pattern(true), u"MMMM dd");
    EXPECT_EQ(day_month_pattern(false), u"MM.dd");
    device::set_config("locale", "de-DE");
    EXPECT_EQ(day_month_pattern(true), u"dd MMMM");
    EXPECT_EQ(day_month_pattern(false), u"dd.MM");
    device::set_config("locale", "iso");
    EXPECT_EQ(day_month_pattern(true), u"MMMM dd");
}

TEST_F(DateTextTest, FailedCallsGiveEmptyTexts)
{
    device::fail("GetTimeFormatW");
    EXPECT_EQ(time_text(november), u"");
    EXPECT_EQ(format_time(november, true), u"");
    device::clear_failures();

    device::fail("GetDateFormatW");
    EXPECT_EQ(date_text(november, true), u"");
    EXPECT_EQ(day_month_text(november, false), u"");
    // Without a sample date the day leads.
    EXPECT_EQ(day_month_pattern(true), u"dd MMMM");
    device::clear_failures();

    // A time the calendar cannot show.
    EXPECT_EQ(date_text(FileTime(0, 0x80000000), false), u"");
}

TEST_F(DateTextTest, TimeZoneBias)
{
    struct Case {
        char const* mode;
        char const* bias;
        char const* standard;
        char const* daylight;
        int expected;
    };
    Case const cases[] = {
        { "1", "-60", "0", "-60", -60 },
        { "2", "-60", "0", "-60", -120 },
        { "1", "300", "10", "-60", 310 },
        { "0", "300", "10", "-60", 300 },
    };
    for (auto const& c : cases) {
        device::set_config("time_zone_mode", c.mode);
        device::set_config("time_zone_bias", c.bias);
        device::set_config("time_zone_standard_bias", c.standard);
        device::set_config("time_zone_daylight_bias", c.daylight);
        EXPECT_EQ(time_zone_bias(), c.expected) << "mode " << c.mode << " bias " << c.bias;
    }
    device::fail("GetTimeZoneInformation");
    EXPECT_EQ(time_zone_bias(), 0);
}

} // namespace
