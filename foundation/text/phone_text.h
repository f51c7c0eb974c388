// Whether a text looks like a phone number.
#pragma once

#include <cstddef>
#include <string>

// The last n digits '0' to '9' of text, in their order, other characters skipped; fewer when the
// text has fewer.
std::u16string last_digits(std::u16string const& text, std::size_t n);
// False for a 4-character text beginning "20" (a year); otherwise whether it holds at least 3 digits.
bool is_plausible_number(std::u16string const& text);
