#include "pictures.h"

#include <device/time.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace device::detail {
namespace {

// One element of a picture: a run of one pattern letter, or literal text.
struct Element {
    char16_t letter; // 0 for literal text
    std::size_t count;
    std::u16string text;
};

bool is_pattern_letter(char16_t c, std::u16string_view letters) { return letters.find(c) != std::u16string_view::npos; }

std::vector<Element> parse(std::u16string_view picture, std::u16string_view letters)
{
    std::vector<Element> elements;
    auto literal = [&](char16_t c) {
        if (elements.empty() || elements.back().letter != 0)
            elements.push_back({ 0, 0, {} });
        elements.back().text += c;
    };
    for (std::size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text; '' inside or outside quotes is one quote.
            ++i;
            if (i < picture.size() && picture[i] == u'\'') {
                literal(u'\'');
                ++i;
                continue;
            }
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        literal(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(picture[i++]);
            }
        } else if (is_pattern_letter(c, letters)) {
            std::size_t run = 1;
            while (i + run < picture.size() && picture[i + run] == c)
                ++run;
            elements.push_back({ c, run, {} });
            i += run;
        } else {
            literal(c);
            ++i;
        }
    }
    return elements;
}

std::u16string number(unsigned value, std::size_t digits)
{
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (text.size() < digits)
        text.insert(text.begin(), u'0');
    return text;
}

std::u16string quote(std::u16string_view text)
{
    std::u16string out = u"'";
    for (char16_t c : text)
        out += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
    return out + u"'";
}

} // namespace

std::u16string format_date_picture(std::u16string_view picture, const SYSTEMTIME& date, const LocaleProfile& locale)
{
    std::u16string out;
    auto const& names = locale.names;
    for (auto const& e : parse(picture, u"dMy")) {
        switch (e.letter) {
        case u'd':
            if (e.count <= 2)
                out += number(date.wDay, e.count);
            else
                out += e.count == 3 ? names.short_days[date.wDayOfWeek] : names.days[date.wDayOfWeek];
            break;
        case u'M':
            if (e.count <= 2)
                out += number(date.wMonth, e.count);
            else
                out += e.count == 3 ? names.short_months[date.wMonth - 1] : names.months[date.wMonth - 1];
            break;
        case u'y':
            // y: year of the century without a leading zero; yy: two digits; more: the whole year.
            out += e.count == 1 ? number(date.wYear % 100, 1) : e.count == 2 ? number(date.wYear % 100, 2) : number(date.wYear, 4);
            break;
        default:
            out += e.text;
        }
    }
    return out;
}

std::u16string format_time_picture(std::u16string_view picture, const SYSTEMTIME& time, const LocaleProfile& locale)
{
    std::u16string out;
    for (auto const& e : parse(picture, u"hHmst")) {
        unsigned twelve = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
        auto marker = time.wHour < 12 ? locale.am : locale.pm;
        switch (e.letter) {
        case u'h':
            out += number(twelve, e.count > 1 ? 2 : 1);
            break;
        case u'H':
            out += number(time.wHour, e.count > 1 ? 2 : 1);
            break;
        case u'm':
            out += number(time.wMinute, e.count > 1 ? 2 : 1);
            break;
        case u's':
            out += number(time.wSecond, e.count > 1 ? 2 : 1);
            break;
        case u't':
            out += e.count == 1 ? marker.substr(0, 1) : marker;
            break;
        default:
            out += e.text;
        }
    }
    return out;
}

std::u16string apply_time_flags(std::u16string_view picture, DWORD flags)
{
    auto elements = parse(picture, u"hHmst");
    auto drop = [&](char16_t letter) {
        // Each element of the letter goes with the literal text before it (its separator); a
        // leading one takes the text after it instead.
        for (;;) {
            auto it = std::find_if(elements.begin(), elements.end(), [&](Element const& e) { return e.letter == letter; });
            if (it == elements.end())
                return;
            if (it != elements.begin() && std::prev(it)->letter == 0)
                elements.erase(std::prev(it), std::next(it));
            else if (std::next(it) != elements.end() && std::next(it)->letter == 0)
                elements.erase(it, std::next(it, 2));
            else
                elements.erase(it);
        }
    };
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
        drop(u's');
    if (flags & TIME_NOMINUTESORSECONDS)
        drop(u'm');
    if (flags & TIME_NOTIMEMARKER)
        drop(u't');
    std::u16string out;
    for (auto const& e : elements) {
        if (e.letter == 0)
            out += quote(e.text);
        else
            out += std::u16string(e.count, (flags & TIME_FORCE24HOURFORMAT) && e.letter == u'h' ? u'H' : e.letter);
    }
    return out;
}

} // namespace device::detail
