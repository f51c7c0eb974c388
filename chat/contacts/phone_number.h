// The rules that put a phone number, a contact's phone and a message on one conversation key.
#pragma once

#include <string>

// The digit span of a text: from the first digit (or a '+'/'*' right before one) to the
// last digit (or a '#' right after one), without blanks, hyphens, brackets and quotes.
// Empty when the text holds no digit.
std::u16string normalize_number(std::u16string const& text);

// The conversation key of a normalised number: a leading '0' or "+7" is dropped from
// numbers longer than 5 characters; an empty result gives the fallback (the name).
std::u16string number_key(std::u16string const& number, std::u16string const& fallback);

// Two keys name the same conversation when they are equal, or when the shorter, at least
// 7 characters long, is the tail of the longer. Not transitive: never use it as an order.
bool phones_match(std::u16string const& a, std::u16string const& b);

// What two keys that match by phones_match always share: their last 7 units, or the whole key
// when shorter. A map on it finds the candidates of a match without walking every key.
std::u16string match_tail(std::u16string const& key);

// The longest plausible phone number in a free text (the first of equal length), or empty.
std::u16string extract_number(std::u16string const& text);

// a + " " + b when both are non-empty, else a + b.
std::u16string join_words(std::u16string const& a, std::u16string const& b);

// One of the texts when it contains the other, else both joined by a blank.
std::u16string join_name_and_number(std::u16string const& a, std::u16string const& b);
