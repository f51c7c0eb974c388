/*
 * Checks, row by row, the functions that clean a typed phone number, derive a key for comparing
 * it, match two keys, find a number inside free text and join a name with a number. Each test
 * feeds literal strings to one or two functions and shares no state with the others, so a row can
 * be added or changed on its own. The loops use EXPECT, so a failing row is reported with its
 * input and the remaining rows still run.
 */
#include <chat/contacts/phone_number.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    std::u16string input;
    std::u16string expected;
};

// Cuts each UTF-16 unit to one char, so only ASCII survives; that is enough for the labels of
// failed rows.
std::string narrow(std::u16string const& text) { return std::string(text.begin(), text.end()); }

TEST(PhoneNumber, NormalizeKeepsTheDigitSpan)
{
    // The span runs from the first digit, or a sign right before it, to the last digit or a '#'
    // right after it. Spaces, brackets, quotes and hyphens inside it are removed, but letters
    // stay. In "a*b1" the star is not next to the digit, so the span is just "1".
    TextCase const cases[] = {
        { u" +7 (912) 345-67-89 ", u"+79123456789" },
        { u"*100#", u"*100#" },
        { u"Operator", u"" },
        { u"", u"" },
        { u"+", u"" },
        { u"tel.12ab34!", u"12ab34" },       // letters inside the span stay
        { u"+ 123", u"123" },                // a sign counts only right before a digit
        { u"#12#", u"12#" },                 // '#' only at the end, after a digit
        { u"12# ", u"12#" },
        { u"5", u"5" },
        { u"+5", u"+5" },
        { u"<+7 912 'x'>", u"+7912" },
        { u"(812) \"555\"", u"812555" },     // brackets and quotes inside the span go
        { u"a*b1", u"1" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(normalize_number(c.input), c.expected) << narrow(c.input);
}

TEST(PhoneNumber, KeyDropsTrunkPrefixOfLongNumbers)
{
    struct KeyCase {
        std::u16string number;
        std::u16string fallback;
        std::u16string expected;
    };
    // A prefix goes only from numbers longer than 5 characters: "012345" has 6 and loses its '0',
    // "+7123" has 5 and is kept whole. The fallback is the key only when the number is empty.
    KeyCase const cases[] = {
        { u"+79123456789", u"x", u"9123456789" },
        { u"89123456789", u"x", u"89123456789" }, // only '0' or "+7" is a prefix
        { u"012345", u"x", u"12345" },
        { u"01234", u"x", u"01234" },             // 5 characters stay as they are
        { u"+7123", u"x", u"+7123" },
        { u"+71234", u"x", u"1234" },
        { u"0+7123", u"x", u"+7123" },            // one prefix at most
        { u"", u"Operator", u"Operator" },
        { u"", u"", u"" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(number_key(c.number, c.fallback), c.expected) << narrow(c.number);
}

TEST(PhoneNumber, KeysMatchExactlyOrByALongEnoughTail)
{
    struct MatchCase {
        std::u16string a;
        std::u16string b;
        bool expected;
    };
    // Unequal keys match when the shorter one, at least 7 characters long, is the tail of the
    // longer one. "2345678" is long enough but "12345679" ends in another digit.
    MatchCase const cases[] = {
        { u"9123456789", u"89123456789", true },
        { u"1234567", u"91234567", true },     // 7 characters are enough
        { u"123456", u"0123456", false },      // 6 are not
        { u"123456", u"123456", true },        // equal keys always match
        { u"", u"", true },
        { u"", u"1234567", false },
        { u"91234567", u"81234567", false },
        { u"Operator", u"operator", false },
        { u"2345678", u"12345679", false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(phones_match(c.a, c.b), c.expected) << narrow(c.a) << " / " << narrow(c.b);
        // The same pair swapped: the result must not depend on which key is the longer.
        EXPECT_EQ(phones_match(c.b, c.a), c.expected) << narrow(c.b) << " / " << narrow(c.a);
    }
}

TEST(PhoneNumber, ExtractFindsTheLongestPlausibleNumber)
{
    // Candidates are compared by length: 555-1234 has 7 digits and loses to the 11 of the second
    // number. Two digits are too few, three are enough, and a lone 2008 or 2009 is refused as a
    // year. In "ab12.345678" the dot ends the first candidate, leaving 6 digits against 2.
    TextCase const cases[] = {
        { u"Message to +7 912 345-67-89 delivered", u"+79123456789" },
        { u"Tel 2009 and 12", u"" },                    // a year and two digits
        { u"call 555-1234 or 8 (912) 345 67 89", u"89123456789" },
        { u"111 then 222", u"111" },                    // equal lengths: the first wins
        { u"x 12345", u"12345" },                       // a digit at the very end
        { u"123-", u"123" },                            // a separator at the very end
        { u"2+3+4", u"234" },                           // a '+' after digits separates
        { u"a+b", u"" },
        { u"2008", u"" },
        { u"", u"" },
        { u"ab12.345678", u"345678" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(extract_number(c.input), c.expected) << narrow(c.input);
}

TEST(PhoneNumber, JoinsNamesAndNumbers)
{
    // The space appears only between two non-empty words.
    EXPECT_EQ(join_words(u"Anna", u"Berg"), u"Anna Berg");
    EXPECT_EQ(join_words(u"", u"Berg"), u"Berg");
    EXPECT_EQ(join_words(u"Anna", u""), u"Anna");

    struct JoinCase {
        std::u16string a;
        std::u16string b;
        std::u16string expected;
    };
    // A part already contained in the other is not repeated: "7912" lies inside "+79123", so the
    // longer text stands alone.
    JoinCase const cases[] = {
        { u"Anna", u"", u"Anna" },
        { u"", u"+7912", u"+7912" },
        { u"Anna +7912", u"+7912", u"Anna +7912" },
        { u"7912", u"+79123", u"+79123" },
        { u"Anna", u"+7912", u"Anna +7912" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(join_name_and_number(c.a, c.b), c.expected) << narrow(c.a) << " / " << narrow(c.b);
}

} // namespace
