#include <foundation/locale/collation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(CollationWeights, FixedRows)
{
    struct Row {
        char16_t character;
        std::uint32_t weight;
    };
    Row const rows[] = {
        { 0x0000, 0 }, { 0x0660, 0 }, { u'0', 1 }, { u'\r', 2 }, { u'\n', 3 }, { u'1', 10 }, { u'9', 82 },
        { 0x01F6, 91 }, { 0x0002, 1702 }, { 0x009F, 1759 }, { u'\'', 1760 }, { u'-', 1761 },
        { u' ', 2032 }, { 0x00A0, 2034 }, { u'!', 2039 }, { u'#', 2040 }, { u'(', 2044 }, { u')', 2045 },
        { u',', 2047 }, { u'.', 2048 }, { u'@', 2053 }, { u'_', 2059 }, { u'+', 2127 },
        { u'A', 2221 }, { u'a', 2222 }, { 0x00C1, 2224 }, { 0x00C0, 2226 }, { 0x00E0, 2227 },
        { u'B', 2263 }, { u'b', 2264 }, { 0x00C7, 2283 }, { u'E', 2315 }, { u'e', 2316 }, { 0x00C9, 2317 },
        { 0x00E9, 2318 }, { 0x00DF, 2591 }, { u'Z', 2681 }, { u'z', 2682 },
        { 0x0391, 2708 }, { 0x03B1, 2709 },
        { 0x0410, 2809 }, { 0x0430, 2810 }, { 0x0415, 2829 }, { 0x0435, 2830 }, { 0x0401, 2833 },
        { 0x0451, 2834 }, { 0x0416, 2841 }, { 0x042F, 2965 }, { 0x044F, 2966 },
    };
    for (auto const& row : rows)
        EXPECT_EQ(collation_weights[row.character], row.weight) << std::hex << int(row.character);
}

TEST(CollationWeights, RanksAreAPermutationWithOneSharedZero)
{
    std::vector<std::uint32_t> ranks(collation_weights.begin(), collation_weights.end());
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks[0], 0u);
    EXPECT_EQ(ranks[1], 0u);
    for (std::size_t i = 2; i < ranks.size(); ++i)
        ASSERT_EQ(ranks[i], i - 1);
}

TEST(CollationWeights, OrderOfTheGroups)
{
    // The characters with no place come by code point, after the digits and before the controls.
    std::vector<char16_t> unplaced;
    for (char16_t c = 0; c < 0x1000; ++c) {
        if (collation_weights[c] >= 91 && collation_weights[c] <= 1701)
            unplaced.push_back(c);
    }
    ASSERT_EQ(unplaced.size(), 1611u);
    EXPECT_TRUE(std::is_sorted(unplaced.begin(), unplaced.end(),
        [](char16_t a, char16_t b) { return collation_weights[a] < collation_weights[b]; }));
    EXPECT_EQ(unplaced.front(), 0x01F6);

    // Each Latin letter: upper case right before lower case, both before the next letter.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        EXPECT_EQ(collation_weights[c] + 1, collation_weights[c + 32]) << char(c);
        if (c < u'Z') {
            EXPECT_LT(collation_weights[c + 32], collation_weights[c + 1]) << char(c);
        }
    }
    // Digits of other scripts sit with the ASCII digit of their value.
    EXPECT_LT(collation_weights[u'7'], collation_weights[0x0967 + 6]);
    EXPECT_LT(collation_weights[0x0967 + 6], collation_weights[u'8']);
}

TEST(Collation, Examples)
{
    EXPECT_TRUE(collate_less(u"Apple", u"apple"));
    EXPECT_TRUE(collate_less(u"apple", u"Banana"));
    // Case breaks ties per character, not per string.
    EXPECT_TRUE(collate_less(u"Ab", u"aa"));
    EXPECT_FALSE(collate_less(u"aa", u"Ab"));
    EXPECT_TRUE(collate_less(u"\u0415\u043B\u043A\u0430", u"\u0401\u043B\u043A\u0430"));
    EXPECT_TRUE(collate_less(u"\u0401\u043B\u043A\u0430", u"\u0416\u0443\u043A"));
    EXPECT_TRUE(collate_less(u"9 Lives", u"Anna"));
    EXPECT_TRUE(collate_less(u"Zoe", u"\u0391\u03BD\u03BD\u03B1"));
    // A proper prefix orders first; equal strings are not less.
    EXPECT_TRUE(collate_less(u"Ann", u"Anna"));
    EXPECT_FALSE(collate_less(u"Anna", u"Ann"));
    EXPECT_FALSE(collate_less(u"Anna", u"Anna"));
    EXPECT_FALSE(collate_less(u"", u""));
    EXPECT_TRUE(collate_less(u"", u"a"));
}

TEST(Collation, SharedWeightAndCharactersBeyondTheTable)
{
    std::u16string nul(1, u'\0');
    std::u16string arabic_zero(1, char16_t(0x0660));
    EXPECT_FALSE(collate_less(nul, arabic_zero));
    EXPECT_FALSE(collate_less(arabic_zero, nul));

    // From U+1000 on, by code point, whatever the weight of the other character.
    EXPECT_TRUE(collate_char_less(0x1000, 0xAC00));
    EXPECT_FALSE(collate_char_less(0xAC00, 0x1000));
    EXPECT_TRUE(collate_char_less(u'z', 0x1000));
    EXPECT_FALSE(collate_char_less(0x1000, u'z'));
    EXPECT_TRUE(collate_less(u"x\u1000", u"x\uAC00"));
}

TEST(Collation, SortsAContactList)
{
    std::vector<std::u16string> names = { u"\u0416\u0443\u043A", u"bob", u"Bob", u"alice", u"\u00C9mile", u"Emil",
        u"Alice", u"\u0401\u043B\u043A\u0430", u"_tag", u"007" };
    std::sort(names.begin(), names.end(), collate_less);
    std::vector<std::u16string> const expected = { u"007", u"_tag", u"Alice", u"alice", u"Bob", u"bob", u"Emil",
        u"\u00C9mile", u"\u0401\u043B\u043A\u0430", u"\u0416\u0443\u043A" };
    EXPECT_EQ(names, expected);
}

} // namespace
