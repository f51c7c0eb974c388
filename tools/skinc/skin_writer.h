// Lays a compiled skin out in the file format the toolkit reads.
#pragma once

#include "compiled_skin.h"
#include "skin_source.h"

#include <string>

namespace skinc {

// The file's bytes, or false with the error (naming the line of the node at fault) when a limit
// of the format is passed: a record over 64 KiB, names past the first 64 KiB, a file over 64 MiB.
bool write_skin(CompiledSkin const& skin, std::string const& source_file, std::string& out, SourceError& error);

} // namespace skinc
