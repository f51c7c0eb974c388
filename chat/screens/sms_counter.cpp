/*
 * Works out how many SMS parts a text takes and how much room its last part has. count_sms adds up
 * septets unit by unit through gsm_septets and turns to count_ucs2 at the first unit outside the
 * GSM alphabet. sms_counter_text then makes the line to show from the result.
 */
#include "sms_counter.h"

#include <foundation/text/number.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The GSM 03.38 default alphabet without the escape code (127 characters) and its extension
// table (10 characters), as Unicode code points, ascending.
constexpr std::array<char16_t, 137> gsm_alphabet = {
    0x000A, 0x000C, 0x000D, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028,
    0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034,
    0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C,
    0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058,
    0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065,
    0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071,
    0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x00A1, 0x00A3, 0x00A4, 0x00A5, 0x00A7, 0x00BF, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C9,
    0x00D1, 0x00D6, 0x00D8, 0x00DC, 0x00DF, 0x00E0, 0x00E4, 0x00E5, 0x00E6, 0x00E8, 0x00E9, 0x00EC,
    0x00F1, 0x00F2, 0x00F6, 0x00F8, 0x00F9, 0x00FC, 0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0,
    0x03A3, 0x03A6, 0x03A8, 0x03A9, 0x20AC,
};

// The extension table's characters, each sent as the escape code and the character.
constexpr std::array<char16_t, 10> gsm_extension = {
    0x000C, 0x005B, 0x005C, 0x005D, 0x005E, 0x007B, 0x007C, 0x007D, 0x007E, 0x20AC,
};

// The septets of each unit below 256, looked up at once: what is typed is mostly these.
constexpr std::array<std::uint8_t, 256> make_low_septets()
{
    // Zero stands for a unit outside the alphabet.
    std::array<std::uint8_t, 256> table {};
    for (char16_t unit : gsm_alphabet) {
        if (unit < table.size())
            table[unit] = 1;
    }
    // Runs second because the extension characters are in the alphabet too: their 1 becomes 2. The
    // euro sign lies above the table and is left to the binary search.
    for (char16_t unit : gsm_extension) {
        if (unit < table.size())
            table[unit] = 2;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> low_septets = make_low_septets();

// A message carries 140 bytes: 160 septets or 70 two-byte units. Each part of a longer text gives
// 6 bytes to the joining header, which leaves 153 or 67.
constexpr int single_gsm = 160;
constexpr int part_gsm = 153;
constexpr int single_ucs2 = 70;
constexpr int part_ucs2 = 67;

SmsCount count_ucs2(std::u16string_view text)
{
    // The cap keeps the sums below within int.
    int const n = static_cast<int>(std::min<std::size_t>(text.size(), 1 << 30));
    if (n <= single_ucs2)
        return {1, single_ucs2 - n};
    // Rounds up: 71 units give (71 + 66) / 67 = 2 parts with 134 - 71 = 63 units of room.
    int const parts = (n + part_ucs2 - 1) / part_ucs2;
    return {parts, parts * part_ucs2 - n};
}

}

int gsm_septets(char16_t unit)
{
    if (unit < low_septets.size())
        return low_septets[unit];
    // Both searches need their arrays in ascending order.
    if (!std::binary_search(gsm_alphabet.begin(), gsm_alphabet.end(), unit))
        return 0;
    return std::binary_search(gsm_extension.begin(), gsm_extension.end(), unit) ? 2 : 1;
}

SmsCount count_sms(std::u16string_view text)
{
    // The septets of the whole text and, as if it were split into parts of 153, of the last part.
    int total = 0;
    int parts = 1;
    int last = 0;
    for (char16_t unit : text) {
        int const septets = gsm_septets(unit);
        // One such unit changes the encoding of the whole message, so the count starts over on the
        // full text.
        if (septets == 0)
            return count_ucs2(text);
        // Stops growing once past 160, at 162 at most, so a long text cannot overflow it.
        if (total <= single_gsm)
            total += septets;
        // An escape pair is never split between parts: with 152 septets used, a euro sign opens a
        // new part and the last septet stays empty.
        if (last + septets > part_gsm) {
            ++parts;
            last = 0;
        }
        last += septets;
    }
    // The single limit decides first: 160 letters are one message with no room, though parts
    // already says 2. With 161 letters the last part holds 8, leaving 145.
    if (total <= single_gsm)
        return {1, single_gsm - total};
    return {parts, part_gsm - last};
}

std::u16string sms_counter_text(SmsCount count, std::u16string_view sms_word)
{
    // Two parts with room for 145 and the word "SMS" give "2 SMS (145)".
    std::u16string text = format_int(count.parts);
    text += u' ';
    text += sms_word;
    text += u" (";
    text += format_int(count.room);
    text += u')';
    return text;
}
