// What is wrong with the phone of DEVICE_ROOT, in words a user can act on.
#pragma once

#include <string>

namespace device::tool {

// Empty when DEVICE_ROOT names a phone that `device init` made; else "no device root: set
// DEVICE_ROOT" or "no phone at ROOT: run `device init`".
std::string missing_phone();

// Why a database of the phone's system/ folder ("messages.db", "registry.db") could not be used:
// "messages.db is damaged: ...", "messages.db cannot be written: ..." and the like, else
// `otherwise`. `writing` says whether the verb meant to change it.
std::string database_problem(std::string const& name, bool writing, std::string const& otherwise);

// "the phone's storage is full (12 KiB free)" when the file system of the phone's system/ folder
// has next to no room left; else empty.
std::string storage_full();

// Why a verb that changes the database cannot even start: the phone is missing, or the file or
// its folder cannot be written (a read-only phone); else empty.
std::string write_refused(std::string const& name);

// Prints "device: " + message to standard error and returns the exit code 1.
int failure(std::string const& message);

} // namespace device::tool
