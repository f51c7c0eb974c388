// Sender addresses and message bodies are anyone's text. Their numbers must come out in the
// normal form, which normalising again leaves alone, and an extracted number must be made of the
// text's own digits, in their order.
#include <chat/contacts/phone_number.h>

#include <foundation/text/phone_text.h>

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

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether every unit of part occurs in whole, in the same order.
bool is_subsequence(std::u16string const& part, std::u16string const& whole)
{
    std::size_t at = 0;
    for (char16_t c : part) {
        at = whole.find(c, at);
        if (at == std::u16string::npos)
            return false;
        ++at;
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);

    std::u16string const number = normalize_number(text);
    check(normalize_number(number) == number);
    check(is_subsequence(number, text));
    check(number.find_first_of(u" -()<>\"'") == std::u16string::npos);
    if (!number.empty()) {
        check(is_digit(number.front()) || ((number.front() == u'+' || number.front() == u'*') && is_digit(number[1])));
        check(is_digit(number.back()) || (number.back() == u'#' && is_digit(number[number.size() - 2])));
    }
    std::u16string const key = number_key(number, u"name");
    check(!key.empty() && phones_match(key, key));

    std::u16string const extracted = extract_number(text);
    check(is_subsequence(extracted, text));
    if (!extracted.empty()) {
        check(is_plausible_number(extracted));
        for (std::size_t i = 0; i < extracted.size(); ++i)
            check(is_digit(extracted[i]) || (i == 0 && extracted[i] == u'+'));
        check(extract_number(extracted) == extracted);
    }
    return 0;
}
