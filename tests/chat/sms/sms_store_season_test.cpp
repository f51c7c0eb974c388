// Message times across the year: each is read and written with the bias of its own season, so a
// message from the other season shows its real hour and a write and read back keeps every time.
#include "sms_store_fixture.h"

#include "device/time_helpers.h"

#include <device/control.h>

using namespace sms_test;

namespace {

// Milliseconds since 1970 of a UTC time.
std::int64_t utc_ms(int year, int month, int day, int hour, int minute)
{
    return filetime_to_unix_ms(to_filetime(test::system_time(static_cast<WORD>(year), static_cast<WORD>(month),
        static_cast<WORD>(day), static_cast<WORD>(hour), static_cast<WORD>(minute))));
}

std::string hour_text(FileTime const& time)
{
    auto t = to_systemtime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

class SmsSeasonTest : public SmsStoreTest {
protected:
    void SetUp() override
    {
        SmsStoreTest::SetUp();
        // Whichever season the machine's clock is in.
        test::use_central_european_time();
    }

    struct Case {
        std::int64_t utc_ms;
        const char* local;
    };
    // 2024 changes: 31 March 01:00 UTC (02:00 becomes 03:00), 27 October 01:00 UTC (03:00
    // becomes 02:00).
    std::vector<Case> const cases {
        { utc_ms(2024, 1, 15, 12, 0), "01-15 13:00" },
        { utc_ms(2024, 7, 15, 12, 0), "07-15 14:00" },
        { utc_ms(2024, 3, 31, 0, 59), "03-31 01:59" },
        { utc_ms(2024, 3, 31, 1, 0), "03-31 03:00" },
        { utc_ms(2024, 10, 27, 0, 59), "10-27 02:59" },
        { utc_ms(2024, 10, 27, 2, 0), "10-27 03:00" },
    };
};

TEST_F(SmsSeasonTest, MessagesOfBothSeasonsReadTheirRealHour)
{
    SmsStore store;
    for (auto const& c : cases) {
        Blob id = deliver(u"+49170", u"x", c.utc_ms);
        SmsMessage message;
        ASSERT_TRUE(store.read_sms(id, message));
        EXPECT_EQ(hour_text(message.time), c.local);
    }
    // The hour after the clock goes back reads as it was shown then, the second time round.
    SmsMessage repeated;
    ASSERT_TRUE(store.read_sms(deliver(u"+49170", u"x", utc_ms(2024, 10, 27, 1, 30)), repeated));
    EXPECT_EQ(hour_text(repeated.time), "10-27 02:30");
}

TEST_F(SmsSeasonTest, WhatIsReadAndWrittenBackKeepsEveryTime)
{
    // As a backup and restore do: read every message, delete them, write them back, read again.
    std::vector<SmsMessage> read;
    {
        SmsStore store;
        for (auto const& c : cases) {
            SmsMessage message;
            ASSERT_TRUE(store.read_sms(deliver(u"+49170", u"x", c.utc_ms), message));
            read.push_back(message);
        }
        for (auto const& message : read)
            ASSERT_TRUE(store.folder(folder_inbox).delete_sms(message));
        for (auto message : read) {
            message.entry_id = Blob();
            ASSERT_TRUE(store.folder(folder_inbox).save_sms(message));
        }
    }
    auto stored = listed("inbox");
    ASSERT_EQ(stored.size(), cases.size());
    SmsStore store;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(stored[i].time_ms, cases[i].utc_ms) << cases[i].local;
        SmsMessage again;
        ASSERT_TRUE(store.read_sms(blob(stored[i].entry_id), again));
        EXPECT_EQ(again.time, read[i].time) << cases[i].local;
    }
}

TEST_F(SmsSeasonTest, TheChangeHoursAreWrittenByTheRule)
{
    // Local times written by the program (a restore): 02:30 on 27 October occurs twice and is
    // taken as the first, in summer time; 02:30 on 31 March never occurs and is taken as winter
    // time.
    struct Written {
        int month;
        int day;
        std::int64_t expected_ms;
    };
    Written const written[] = {
        { 10, 27, utc_ms(2024, 10, 27, 0, 30) },
        { 3, 31, utc_ms(2024, 3, 31, 1, 30) },
    };
    SmsStore store;
    for (auto const& w : written) {
        DateParts parts;
        parts.year = 2024;
        parts.month = w.month;
        parts.day = w.day;
        parts.hour = 2;
        parts.minute = 30;
        SmsMessage message;
        message.sender = party(u"", u"+49170");
        message.body = u"x";
        message.time = parts_to_filetime(parts);
        ASSERT_TRUE(store.folder(folder_inbox).save_sms(message));
    }
    auto stored = listed("inbox");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].time_ms, written[0].expected_ms);
    EXPECT_EQ(stored[1].time_ms, written[1].expected_ms);
}

} // namespace
