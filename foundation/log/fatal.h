// The path for broken invariants.
#pragma once

#include <string>

// Writes "Gluck: " + what + " @ " + where + "\n" to the log, flushes it and ends the process at
// once with exit code 0: no destructors, no exit handlers.
[[noreturn]] void fatal_error(std::u16string const& where, std::u16string const& what);
