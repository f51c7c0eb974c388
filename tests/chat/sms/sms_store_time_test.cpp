// Message times as a running SMS store reads them while the phone's time zone changes.
#include "sms_store_fixture.h"

#include <device/control.h>
#include <device/time.h>

using namespace sms_test;

namespace {

class SmsTimeTest : public SmsStoreTest { };

TEST_F(SmsTimeTest, AZoneChangeReachesARunningStoreAtTheNextRead)
{
    // The bias is read for every message: a change shows at once, with no wait in between and
    // without the store being made again.
    constexpr std::int64_t ms = 1700000000000;
    constexpr std::int64_t ticks_per_hour = 36000000000;
    FileTime const utc = FileTime::from_ticks(116444736000000000LL + ms * 10000);
    Blob id = deliver(u"+1", u"x", ms);

    struct Step {
        const char* bias;
        int hours_east;
    };
    Step const steps[] = { { "-180", 3 }, { "60", -1 }, { "-300", 5 }, { "0", 0 } };
    SmsStore store;
    for (auto const& step : steps) {
        device::set_config("time_zone_bias", step.bias);
        SmsMessage read;
        ASSERT_TRUE(store.read_sms(id, read)) << step.bias;
        EXPECT_EQ(read.time, FileTime::from_ticks(utc.ticks() + step.hours_east * ticks_per_hour)) << step.bias;
    }
}

} // namespace
