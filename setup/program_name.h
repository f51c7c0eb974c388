// The program name a portal edition gives its shortcut, taken from the language file: it becomes
// part of a file name, so it must not reach any other folder.
#pragma once

#include <string>

// False for an empty name, "." or "..", and a name holding '\', '/', ':' or a character below
// U+0020; any other character is allowed.
bool is_valid_program_name(std::u16string const& name);
