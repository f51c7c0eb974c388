/*
 * Turns text into phone numbers, and numbers into the keys by which the program compares them.
 * normalize_number cuts a text down to its number, and number_key shortens that to a key.
 * phones_match compares two keys from their ends, and match_tail gives the part that matching keys
 * have in common. extract_number instead searches running text for the longest plausible number.
 */
#include <chat/contacts/phone_number.h>

#include <foundation/text/phone_text.h>
#include <foundation/text/string_utils.h>

#include <algorithm>

namespace {

bool is_ascii_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::u16string normalize_number(std::u16string const& text)
{
    size_t const length = text.size();
    size_t start = 0;
    while (start < length) {
        char16_t const c = text[start];
        if (is_ascii_digit(c))
            break;
        // A sign counts only directly before a digit: "call *100# now" starts at the asterisk, and
        // the scan from the end stops at the # after the last 0.
        if ((c == u'+' || c == u'*') && start + 1 < length && is_ascii_digit(text[start + 1]))
            break;
        ++start;
    }
    if (start == length)
        return {};

    // A digit lies at start or right after it, so the backward scan stops on it at the latest.
    size_t end = length - 1;
    while (end > start) {
        char16_t const c = text[end];
        if (is_ascii_digit(c))
            break;
        // end is above start here, so end - 1 stays inside the text.
        if (c == u'#' && is_ascii_digit(text[end - 1]))
            break;
        --end;
    }

    return remove_chars(std::u16string_view(text).substr(start, end - start + 1), u" -()<>\"'");
}

std::u16string number_key(std::u16string const& number, std::u16string const& fallback)
{
    std::u16string key = number;
    // Numbers of up to five units keep their prefix: "01234" stays whole, "012345" becomes
    // "12345". At least four units remain after the cut, so the fallback serves only an empty
    // number.
    if (key.size() > 5) {
        if (key[0] == u'0')
            key.erase(0, 1);
        else if (key.compare(0, 2, u"+7") == 0)
            key.erase(0, 2);
    }
    return key.empty() ? fallback : key;
}

bool phones_match(std::u16string const& a, std::u16string const& b)
{
    // Keys shorter than seven units match only here, as a whole.
    if (a == b)
        return true;
    size_t const n = std::min(a.size(), b.size());
    if (n < 7)
        return false;
    // The shorter key has to be the complete end of the longer one.
    return a.compare(a.size() - n, n, b, b.size() - n, n) == 0;
}

std::u16string extract_number(std::u16string const& text)
{
    std::u16string candidate;
    std::u16string result;
    size_t const length = text.size();
    for (size_t i = 0; i < length; ++i) {
        char16_t const c = text[i];
        bool const last = i + 1 == length;
        if (is_ascii_digit(c) || (c == u'+' && candidate.empty()))
            candidate += c;
        if (candidate.empty())
            continue;

        bool ends;
        // Separators neither join the candidate nor end it, so "12 34-5x" collects "12345" until
        // the x closes it. The last character of the text closes whatever is still open.
        if (is_ascii_digit(c))
            ends = last;
        else if (c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-')
            ends = last;
        else
            ends = true;
        if (!ends)
            continue;

        // Strictly longer, so the first of several equally long numbers is kept.
        if (candidate.size() > result.size() && is_plausible_number(candidate))
            result = candidate;
        candidate.clear();
    }
    return result;
}

std::u16string join_words(std::u16string const& a, std::u16string const& b)
{
    if (a.empty() || b.empty())
        return a + b;
    return a + u" " + b;
}

std::u16string join_name_and_number(std::u16string const& a, std::u16string const& b)
{
    // An empty string is found in any other, so with one part empty the other is returned alone.
    if (a.find(b) != std::u16string::npos)
        return a;
    if (b.find(a) != std::u16string::npos)
        return b;
    return join_words(a, b);
}

std::u16string match_tail(std::u16string const& key)
{
    // Must not exceed the shortest tail phones_match accepts, or matching keys would get different
    // tails and lookups by tail would miss them.
    constexpr std::size_t length = 7;
    return key.size() > length ? key.substr(key.size() - length) : key;
}
