// Moving one file, with the platform's error kept in the source's record.
#pragma once

#include <foundation/path/file_info.h>

#include <string>

// MoveFileW from the source's path to destination, both expanded; never overwrites. The source's
// last error becomes GetLastError afterwards. True when the file moved.
bool move_file(FileInfo& source, std::u16string const& destination);
