// Number formatting and parsing over UTF-16 text.
//
// The parsers read a range [first, last) and return the position after the number, or null when
// there is none. Spaces are the Unicode white-space characters; digits are '0' to '9' only.
// Numbers too large for their type wrap around silently.
#pragma once

#include <cstdint>
#include <string>

// "%d".
std::u16string format_int(int value);
// "0" for zero, otherwise "-" for a negative value followed by the digits of its magnitude.
std::u16string format_int64(std::int64_t value);
// "%f": six decimals, no exponent.
std::u16string format_double(double value);
// The same texts in 8-bit characters, for narrow strings.
std::string format_int_narrow(int value);
std::string format_double_narrow(double value);

bool is_space(char16_t c);
bool is_digit(char16_t c);

// The first position in [first, last) that is not a space, or last.
char16_t const* skip_spaces(char16_t const* first, char16_t const* last);

// Optional spaces, an optional '-' or '+', then decimal digits. out is written once a sign (or
// none) has been read, also when no digit follows; the result is then still null.
char16_t const* parse_int(char16_t const* first, char16_t const* last, int& out);
char16_t const* parse_int64(char16_t const* first, char16_t const* last, std::int64_t& out);
// As parse_int, then an optional '.' with fraction digits and an optional exponent ('e' or 'E'
// followed by a parse_int number). At least one digit before or after the point is needed; an
// 'e' without a number behind it fails the whole parse.
char16_t const* parse_double(char16_t const* first, char16_t const* last, double& out);
// value × 10^exponent.
double pow10_scale(double value, int exponent);

// out = the characters from first up to the first space (none skipped before); returns the
// position of that space, or last.
char16_t const* read_token(std::u16string& out, char16_t const* first, char16_t const* last);

// The parsers with the output first.
char16_t const* parse_into_int(int& out, char16_t const* first, char16_t const* last);
char16_t const* parse_into_int64(std::int64_t& out, char16_t const* first, char16_t const* last);
char16_t const* parse_into_double(double& out, char16_t const* first, char16_t const* last);
