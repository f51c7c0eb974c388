// Settings in the registry, addressed by one key path text: a root name, a backslash and the
// sub key ("HKEY_CURRENT_USER\Software\Quor\Parvela"). Every call opens or creates the key, does
// one thing and closes it again; nothing is cached. No function logs or throws: a false result is
// the failure, and callers fall back to their defaults.
#pragma once

#include <device/registry.h>

#include <string>

// Splits a key path into its root key and sub key. The root names HKEY_CLASSES_ROOT,
// HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_USER are matched, in that order, as
// case-sensitive prefixes; the one character after the name is skipped unseen. A path that is the
// root name alone gives an empty sub key (the root key itself). False, with root null and an empty
// sub key, when no root name matches: such a path is never opened.
bool split_key_path(std::u16string const& key_path, std::u16string& sub_key, HKEY& root);

// Creates the key when needed and stores the value; true when the value was set.
bool reg_set_string(std::u16string const& key_path, std::u16string const& value_name, std::u16string const& text);
bool reg_set_dword(std::u16string const& key_path, std::u16string const& value_name, DWORD value);

// Reads a REG_SZ value, up to its first zero. A value whose data fits in one byte gives an empty
// text, whatever its type. False for a missing key or value, or another type; out is then unchanged.
bool reg_get_string(std::u16string const& key_path, std::u16string const& value_name, std::u16string& out);
// Reads a REG_DWORD value of exactly 4 bytes; false otherwise, out unchanged.
bool reg_get_dword(std::u16string const& key_path, std::u16string const& value_name, DWORD& out);
// reg_get_dword, then *out = (value != 0) when out is not null. False (out unchanged) when the
// DWORD cannot be read.
bool reg_get_bool(std::u16string const& key_path, std::u16string const& value_name, bool* out);

// True when the value was deleted, and also when its key cannot be opened; false when the delete
// itself fails (a missing value, for instance).
bool reg_delete_value(std::u16string const& key_path, std::u16string const& value_name);
