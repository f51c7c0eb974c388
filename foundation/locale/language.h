// The device's user-interface language as an English name.
#pragma once

#include <array>
#include <string>

// code: two upper-case ASCII letters and zeros, or all zero; name: upper-case English, or null.
struct LanguageEntry {
    char code[4];
    char const* name;
};

// Indexed by the Windows primary language id, 0 to 97.
extern std::array<LanguageEntry, 98> const language_table;

// The English name of the user's language ("ENGLISH"), and its code ("EN") into *code when code is
// not null. Both empty for a language the table does not know.
std::u16string language_name(std::u16string* code = nullptr);
