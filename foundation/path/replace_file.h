// Putting a new file in the place of an old one.
#pragma once

#include <string>

// Moves the file `from` to `to` (both through expand_path), replacing what is there. The platform
// never moves onto an existing file and has no move that replaces in one step: the old file is
// moved aside to `to` + ".old" first, deleted once the new one is in, and put back when the new
// one cannot take its place. False, with the old file where it was, when the move fails.
bool replace_file(std::u16string const& from, std::u16string const& to);
