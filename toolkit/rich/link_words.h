// Web addresses in message texts: a word that begins with "http://" or "www.", or ends with one
// of a fixed list of domain endings. Compared exactly, case included.
#pragma once

#include <cstddef>
#include <string_view>

// The endings, each compared with the word's last characters, in this order.
extern std::u16string_view const domain_endings[43];

// Whether text[start, start + length) is a link word; false for a range outside the text.
bool is_link_word(std::u16string_view text, std::size_t start, std::size_t length);
