#include <foundation/text/number.h>
#include <foundation/text/phone_text.h>

#include <algorithm>

std::u16string last_digits(std::u16string const& text, std::size_t n)
{
    std::u16string digits;
    for (auto it = text.rbegin(); it != text.rend() && digits.size() < n; ++it) {
        if (is_digit(*it))
            digits += *it;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool is_plausible_number(std::u16string const& text)
{
    if (text.size() == 4 && text[0] == u'2' && text[1] == u'0')
        return false;
    return std::count_if(text.begin(), text.end(), is_digit) >= 3;
}
