// The path for broken invariants.
#pragma once

#include <string>

// Writes "Gluck: " + what + " @ " + where + "\n" to the log, flushes it and ends the process at
// once with exit code 0: no destructors, no exit handlers. The fatal-error hook, when one is set,
// runs after the log line and before the end.
[[noreturn]] void fatal_error(std::u16string const& where, std::u16string const& what);

// What must be saved although no destructor runs (an open archive's directory). The hook never
// calls fatal_error; fatal_error takes it away before calling it, so it runs at most once.
using FatalErrorHook = void (*)();

// The one process-wide hook; null (the default) calls nothing.
void set_fatal_error_hook(FatalErrorHook hook);
FatalErrorHook fatal_error_hook();
