// How many SMS parts the text being written takes, and how much room the last part has left.
#pragma once

#include <string>
#include <string_view>

struct SmsCount {
    int parts = 1;
    int room = 0; // characters (GSM septets or UCS-2 units) still free in the last part
};

// A text whose every unit is in the GSM 03.38 alphabet travels in septets: the default alphabet
// one each, its extension characters (form feed ^ { } \ [ ~ ] | and the euro sign) two, the escape
// code and the character. Up to 160 septets are one part; a longer text goes in parts of 153
// filled in order, an escape pair never split between two. Any other text travels as UCS-2:
// up to 70 units one part, else parts of 67.
SmsCount count_sms(std::u16string_view text);

// The septets one unit takes in GSM 03.38: 1 or 2, or 0 when the alphabet lacks it.
int gsm_septets(char16_t unit);

// The counter line under the edit: parts + " " + sms_word + " (" + room + ")".
std::u16string sms_counter_text(SmsCount count, std::u16string_view sms_word);
