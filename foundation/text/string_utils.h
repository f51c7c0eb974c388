// Small utilities over wide strings. Comparisons are exact and case-sensitive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Copies with the platform's letter case mapping applied to every character.
std::u16string to_lower(std::u16string const& text);
std::u16string to_upper(std::u16string const& text);

// False when text is shorter than prefix; otherwise whether its first characters are prefix.
bool starts_with(std::u16string const& text, std::u16string const& prefix);
// False when text does not begin with prefix; otherwise out = the rest.
bool strip_prefix(std::u16string const& text, std::u16string const& prefix, std::u16string& out);

// Every occurrence of what, found left to right, replaced by with. The search goes on after each
// replacement, so inserted text is never searched again. An empty what changes nothing.
std::u16string replace_all(std::u16string const& text, std::u16string const& what, std::u16string const& with);
// text without every character that occurs in set.
std::u16string remove_chars(std::u16string_view text, std::u16string_view set);

// False for an empty text (before and after untouched). Otherwise before = the text up to the
// first separator (all of it when there is none) and after = the text behind that separator.
bool split_once(std::u16string const& text, std::u16string const& separator, std::u16string& before, std::u16string& after);
// The pieces between separators, empty ones included; an empty text gives one empty piece, an
// empty separator gives none at all.
std::vector<std::u16string> split(std::u16string const& text, std::u16string const& separator);
