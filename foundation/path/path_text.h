// Path text helpers: no file is touched. A separator is a backslash or a slash.
#pragma once

#include <string>

// The path without one trailing separator.
std::u16string strip_trailing_separator(std::u16string const& path);
// Up to and including the last separator; empty when there is none.
std::u16string directory_part(std::u16string const& path);
// After the last separator; the whole path when there is none.
std::u16string file_name_part(std::u16string const& path);
// Position of the last '.' when it lies after the last separator, else -1.
int extension_pos(std::u16string const& path);
// The text before extension_pos; the whole path when there is no extension.
std::u16string strip_extension(std::u16string const& path);
// The file name without its extension: "\x\help.lng" gives "help".
std::u16string base_name(std::u16string const& path);
// The folder holding the path, with its trailing separator: "\a\b\" gives "\a\".
std::u16string parent_directory(std::u16string const& path);
// name when folder is empty, else folder (without a trailing separator) + "\" + name.
std::u16string join_path(std::u16string const& folder, std::u16string const& name);
// The expanded path up to and including its first separator; empty when it has none.
std::u16string path_root(std::u16string const& path);
// Every backslash replaced by a slash.
std::u16string to_forward_slashes(std::u16string const& path);
// Expanded, without a trailing separator, lower case: the form that paths are compared in.
std::u16string normalize_path(std::u16string const& path);
bool same_path(std::u16string const& a, std::u16string const& b);
// A plain prefix: path's first prefix-length characters are the same path as prefix
// ("splash.skin" starts with "Splash"; "\Storage Card" starts with "\Storage").
bool path_starts_with(std::u16string const& prefix, std::u16string const& path);
// True when path is folder itself or lies inside it, compared in normalised form and by whole
// components: "\Storage Card\x" lies in "\storage card", "\Storage Card" does not lie in "\Storage".
bool path_lies_in(std::u16string const& folder, std::u16string const& path);
