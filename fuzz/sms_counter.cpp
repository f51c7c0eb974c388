// The text being written is anyone's: whatever it holds, the counter gives at least one part, a
// room that fits in the last part, a count that agrees with the text's septets or units, and
// never fewer parts once another character is typed.
#include <chat/screens/sms_counter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void check_count(std::u16string const& text, SmsCount count)
{
    check(count.parts >= 1);
    check(count.room >= 0);
    bool gsm = true;
    long septets = 0;
    for (char16_t unit : text) {
        gsm = gsm && gsm_septets(unit) > 0;
        septets += gsm_septets(unit);
    }
    if (!gsm) {
        int const part = count.parts == 1 ? 70 : 67;
        check(count.room < part || (count.room == part && text.empty()));
        check(static_cast<long>(count.parts) * part - count.room == static_cast<long>(text.size()));
    } else if (count.parts == 1) {
        check(septets + count.room == 160);
    } else {
        // Escape pairs never split leave at most one septet unused at each part's end.
        check(septets > 160 && count.room < 153);
        long const capacity = static_cast<long>(count.parts) * 153 - count.room;
        check(capacity >= septets && capacity - septets <= count.parts - 1);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first unit is the character typed after the text.
    char16_t const typed = static_cast<char16_t>(data[0] | data[1] << 8);
    std::u16string text((size - 2) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 + 2 * i] | data[3 + 2 * i] << 8);

    SmsCount const before = count_sms(text);
    check_count(text, before);
    std::u16string const longer = text + typed;
    SmsCount const after = count_sms(longer);
    check_count(longer, after);
    check(after.parts >= before.parts);
    return 0;
}
