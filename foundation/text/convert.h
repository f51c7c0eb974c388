// Conversions between 8-bit and UTF-16 text. 8-bit text becomes UTF-16 without a code page: each
// byte is sign-extended, so bytes 0x80 to 0xFF become U+FF80 to U+FFFF. UTF-16 becomes 8-bit text
// in the device's ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A run of characters that a conversion reads from: where it starts and how many there are.
template<typename Char>
struct TextRange {
    Char const* first { nullptr };
    std::size_t length { 0 };

    Char const* begin() const { return first; }
    Char const* end() const { return first + length; }
};

// The range over a zero-terminated text; a null text gives an empty range.
TextRange<char> narrow_text_range(char const* text);
TextRange<char16_t> wide_text_range(char16_t const* text);

// out = count units, each byte sign-extended. Always true.
bool to_wide(char const* bytes, std::size_t count, std::u16string& out);
// out = the text in the ANSI code page. False, with out unchanged, when the conversion fails.
// A count of 0 gives an empty out and true.
bool to_narrow(char16_t const* wide, std::size_t count, std::string& out);

// to_wide over [first, last); returns last.
char const* assign_wide(std::u16string& out, char const* first, char const* last);
// to_narrow over [first, last); returns last, or null when the conversion fails.
char16_t const* assign_narrow(std::string& out, char16_t const* first, char16_t const* last);
// Copies of a range of the same width; return last.
char16_t const* assign_wide_range(std::u16string& out, char16_t const* first, char16_t const* last);
char const* assign_narrow_range(std::string& out, char const* first, char const* last);

// Generic conversions to and from wide strings; each returns whether it succeeded.
bool convert(char const* text, std::u16string& out);
bool convert(char16_t const* text, std::u16string& out);
bool convert(int value, std::u16string& out);
bool convert(std::int64_t value, std::u16string& out);
bool convert(std::u16string const& text, std::u16string& out);
// parse_int / parse_int64 from the start of the text (blanks and a sign allowed, trailing
// characters ignored); false when no number is there.
bool convert(std::u16string const& text, int& out);
bool convert(std::u16string const& text, std::uint64_t& out);
