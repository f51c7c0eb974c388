/*
 * Checks how a text is divided into SMS parts and how many units still fit in the last one. Table
 * cases drive count_sms through both alphabets, their limits and the two-septet characters that
 * may not be split. The remaining tests check the septet cost of single units and the text shown
 * to the user.
 */
#include <chat/screens/sms_counter.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string times(int n, std::u16string const& piece)
{
    std::u16string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

std::u16string latin(int n) { return times(n, u"a"); }

TEST(SmsCounter, PartsAndRoomByAlphabet)
{
    struct Case {
        char const* what;
        std::u16string text;
        int parts;
        int room;
    };
    // A single part holds 160 septets or 70 UCS-2 units; in a longer message each part holds 153
    // or 67. So 161 letters leave 2 * 153 - 161 = 145, and 71 units with Cyrillic leave 2 * 67 -
    // 71 = 63. After 152 letters a euro does not fit in the one septet left and moves on: the
    // second part holds 2 + 7 septets, which leaves 144. Emoji pairs get no such care: 36 of them
    // are 72 units, and 134 - 72 = 62.
    Case const cases[] = {
        { "empty", u"", 1, 160 },
        { "160 GSM", latin(160), 1, 0 },
        { "161 GSM", latin(161), 2, 145 },
        { "306 GSM", latin(306), 2, 0 },
        { "307 GSM", latin(307), 3, 152 },
        { "GSM letters beyond ASCII", u"\u00e9\u00c7\u0394\u00df" + latin(156), 1, 0 },
        { "70 with Cyrillic", u"\u0436" + latin(69), 1, 0 },
        { "71 with Cyrillic", u"\u0436" + latin(70), 2, 63 },
        { "a grave accent is not GSM", u"`" + latin(69), 1, 0 },
        { "a tab is not GSM", u"\t", 1, 69 },
        { "a control is not GSM", std::u16string(1, u'\x01'), 1, 69 },
        { "the escape code itself is not GSM", u"\x1b", 1, 69 },
        // Extension characters take two septets each.
        { "one euro in 80 characters", u"\u20ac" + latin(79), 1, 79 },
        { "80 euros fill one part", times(80, u"\u20ac"), 1, 0 },
        { "160 characters with one euro", u"\u20ac" + latin(159), 2, 145 },
        { "the euro last", latin(159) + u"\u20ac", 2, 145 },
        { "every extension character", u"\f^{}\\[~]|\u20ac" + latin(140), 1, 0 },
        { "81 euros", times(81, u"\u20ac"), 2, 143 },
        // A pair that would straddle the end of a part starts the next one.
        { "euro at a part boundary", latin(152) + u"\u20ac" + latin(7), 2, 144 },
        { "euro just filling a part", latin(151) + u"\u20ac" + latin(8), 2, 145 },
        { "brace at the third boundary", latin(305) + u"{" + latin(10), 3, 141 },
        // Surrogates are UCS-2 units; a lone one is counted as one.
        { "35 emoji", times(35, u"\U0001F600"), 1, 0 },
        { "36 emoji", times(36, u"\U0001F600"), 2, 62 },
        { "lone high surrogate", std::u16string(1, u'\xD800') + latin(3), 1, 66 },
        { "lone low surrogate", std::u16string(1, u'\xDC00'), 1, 69 },
        { "10,000 GSM", latin(10000), 66, 98 },
        { "10,000 Cyrillic", times(10000, u"\u0416"), 150, 50 },
    };
    for (auto const& c : cases) {
        SmsCount const count = count_sms(c.text);
        EXPECT_EQ(count.parts, c.parts) << c.what;
        EXPECT_EQ(count.room, c.room) << c.what;
    }
}

TEST(SmsCounter, SeptetsOfUnits)
{
    // The cost is 1 for a basic character, 2 for one of the extension table and 0 for a unit
    // outside the alphabet. One unit of cost 0 puts the whole text into UCS-2.
    EXPECT_EQ(gsm_septets(u'@'), 1);
    EXPECT_EQ(gsm_septets(u'\n'), 1);
    EXPECT_EQ(gsm_septets(u'\u00a4'), 1);
    EXPECT_EQ(gsm_septets(u'\u20ac'), 2);
    EXPECT_EQ(gsm_septets(u'\f'), 2);
    EXPECT_EQ(gsm_septets(u'|'), 2);
    EXPECT_EQ(gsm_septets(u'`'), 0);
    EXPECT_EQ(gsm_septets(u'\u00e1'), 0);
    EXPECT_EQ(gsm_septets(u'\0'), 0);
    EXPECT_EQ(gsm_septets(u'\xffff'), 0);
}

TEST(SmsCounter, CounterText)
{
    // Five letters leave 160 - 5 = 155. The word between the numbers is the caller's, so it can be
    // translated.
    EXPECT_EQ(sms_counter_text(count_sms(u"Hello"), u"SMS"), u"1 SMS (155)");
    EXPECT_EQ(sms_counter_text(count_sms(latin(307)), u"\u0421\u041c\u0421"), u"3 \u0421\u041c\u0421 (152)");
}

}
