// Message times as a running SMS store reads them while the phone's time zone changes.
#include "sms_store_fixture.h"

#include <device/control.h>
#include <device/time.h>

using namespace sms_test;

namespace {

class SmsTimeTest : public SmsStoreTest { };

TEST_F(SmsTimeTest, AZoneChangeReachesARunningStoreAcrossTheTickWrap)
{
    constexpr std::int64_t ms = 1700000000000;
    constexpr std::int64_t ticks_per_hour = 36000000000;
    FileTime const utc = FileTime::from_ticks(116444736000000000LL + ms * 10000);
    Blob id = deliver(u"+1", u"x", ms);

    // A second before the tick count wraps.
    device::set_tick_offset(0);
    DWORD const offset = 0u - GetTickCount() - 1000u;
    device::set_tick_offset(offset);
    device::set_config("time_zone_bias", "-180");
    SmsStore store;
    SmsMessage message;
    ASSERT_TRUE(store.read_sms(id, message));
    EXPECT_EQ(message.time, FileTime::from_ticks(utc.ticks() + 3 * ticks_per_hour));

    struct Step {
        const char* bias;
        int hours_east;
    };
    Step const steps[] = { { "60", -1 }, { "-300", 5 } };
    DWORD moved = 0;
    for (auto const& step : steps) {
        // Two seconds on: the first step is past the wrap.
        moved += 2000;
        device::set_tick_offset(offset + moved);
        device::set_config("time_zone_bias", step.bias);
        SmsMessage read;
        ASSERT_TRUE(store.read_sms(id, read)) << step.bias;
        EXPECT_EQ(read.time, FileTime::from_ticks(utc.ticks() + step.hours_east * ticks_per_hour)) << step.bias;
    }
}

} // namespace
