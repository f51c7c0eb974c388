// The contact picker's filter: an entry stays when a word of its name begins with the filter, or
// its number holds it, both compared lower-cased. Letter case maps one code unit to one, so a
// place found in a lower-cased copy is the same place in the original text.
#pragma once

#include <chat/contacts/contact_phone.h>

#include <cstddef>
#include <string>

// Where the (lower-cased) filter first begins a word of the lower-cased name: at 0 or right after
// a space; npos when nowhere. An empty filter is found at 0.
std::size_t find_at_word_start(std::u16string const& lower_name, std::u16string const& lower_filter);

// Whether the entry stays under the lower-cased filter.
bool contact_matches(ContactPhone const& entry, std::u16string const& lower_filter);

// The name the picker sorts and letters an entry by: its name, or its number when it has none.
std::u16string const& shown_name(ContactPhone const& entry);
// The first character of the text upper-cased (a surrogate pair as one), or empty.
std::u16string first_letter(std::u16string const& text);
