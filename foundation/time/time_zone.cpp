#include <foundation/time/time_zone.h>

#include <device/time.h>

int time_zone_bias()
{
    TIME_ZONE_INFORMATION info {};
    switch (GetTimeZoneInformation(&info)) {
    case TIME_ZONE_ID_STANDARD:
        return info.Bias + info.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT:
        return info.Bias + info.DaylightBias;
    default:
        return info.Bias;
    }
}
