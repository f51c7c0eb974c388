#include <foundation/time/date_text.h>

#include <device/time.h>

#include <algorithm>
#include <array>

namespace {

constexpr int text_chars = 128;
using TextBuffer = std::array<char16_t, text_chars>;

// The text a formatting call wrote, up to its zero; empty when the call failed.
std::u16string written_text(int result, TextBuffer const& buffer)
{
    if (result <= 0)
        return {};
    return std::u16string(buffer.data(), std::find(buffer.begin(), buffer.end(), u'\0') - buffer.begin());
}

std::u16string date_format(SYSTEMTIME const& date, DWORD flags, char16_t const* format)
{
    TextBuffer buffer {};
    int result = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, format, buffer.data(), text_chars);
    return written_text(result, buffer);
}

}

std::u16string format_time(FileTime const& time, bool with_seconds)
{
    SYSTEMTIME system = to_systemtime(time);
    TextBuffer buffer {};
    int result = GetTimeFormatW(LOCALE_USER_DEFAULT, with_seconds ? 0 : TIME_NOSECONDS, &system, nullptr,
        buffer.data(), text_chars);
    return written_text(result, buffer);
}

std::u16string time_text(FileTime const& time)
{
    return format_time(time, false);
}

std::u16string format_date(FileTime const& time, bool long_form, bool with_day, bool system_format)
{
    SYSTEMTIME date = to_systemtime(time);
    if (system_format && with_day)
        return date_format(date, long_form ? DATE_LONGDATE : DATE_SHORTDATE, nullptr);
    if (system_format)
        return date_format(date, DATE_YEARMONTH, nullptr);
    if (with_day)
        return date_format(date, 0, day_month_pattern(long_form).c_str());
    return date_format(date, 0, long_form ? u"MMMM" : u"MMM");
}

std::u16string date_text(FileTime const& time, bool long_form)
{
    return format_date(time, long_form, true, true);
}

std::u16string day_month_text(FileTime const& time, bool long_form)
{
    return format_date(time, long_form, true, false);
}

std::u16string day_month_pattern(bool long_form)
{
    // 22 November 2000: day and month that cannot be mistaken for each other or for the year.
    SYSTEMTIME sample {};
    sample.wYear = 2000;
    sample.wMonth = 11;
    sample.wDayOfWeek = 3;
    sample.wDay = 22;
    auto text = date_format(sample, DATE_SHORTDATE, nullptr);
    auto month = text.find(u"11");
    auto day = text.find(u"22");
    bool month_first = month != std::u16string::npos && month < day;
    if (month_first)
        return long_form ? u"MMMM dd" : u"MM.dd";
    return long_form ? u"dd MMMM" : u"dd.MM";
}
