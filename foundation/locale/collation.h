// Alphabetical order of wide strings by a fixed weight per character (the contact list's order).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The rank of each of U+0000 to U+0FFF in the order. The ranks 0 to 4094 each occur once, except 0,
// shared by U+0000 and U+0660.
extern std::array<std::uint32_t, 4096> const collation_weights;

// By weight; by code point when either character is U+1000 or above.
bool collate_char_less(char16_t a, char16_t b);
// Lexicographic by collate_char_less; a proper prefix orders first.
bool collate_less(std::u16string const& lhs, std::u16string const& rhs);
