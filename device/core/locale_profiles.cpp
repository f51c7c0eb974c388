#include "locale_profiles.h"

#include "utf.h"

#include <device/control.h>

namespace device::detail {
namespace {

const LocaleNames k_english = {
    { u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday" },
    { u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat" },
    { u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September", u"October",
        u"November", u"December" },
    { u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec" },
};

const LocaleNames k_german = {
    { u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag" },
    { u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa" },
    { u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
        u"November", u"Dezember" },
    { u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez" },
};

const LocaleProfile k_profiles[] = {
    { u"en-US", 0x0409, u"M/d/yyyy", u"dddd, MMMM dd, yyyy", u"MMMM, yyyy", u"h:mm:ss tt", u"AM", u"PM", k_english },
    { u"de-DE", 0x0407, u"dd.MM.yyyy", u"dddd, d. MMMM yyyy", u"MMMM yyyy", u"HH:mm:ss", u"", u"", k_german },
    { u"iso", 0x0409, u"yyyy-MM-dd", u"dddd, yyyy-MM-dd", u"yyyy-MM", u"HH:mm:ss", u"AM", u"PM", k_english },
};

} // namespace

const LocaleProfile& current_locale()
{
    auto name = to_utf16(device::config("locale", "en-US"));
    for (auto const& profile : k_profiles) {
        if (profile.name == name)
            return profile;
    }
    return k_profiles[0];
}

const LocaleProfile& locale_for(LCID locale)
{
    auto const& configured = current_locale();
    if (locale == 0x0409 || locale == 0x0407) {
        for (auto const& profile : k_profiles) {
            if (profile.language == locale && profile.name != u"iso")
                return configured.language == locale ? configured : profile;
        }
    }
    return configured;
}

} // namespace device::detail
