// The one emulated phone of a benchmark run. Every fixture that needs the device uses it, so that
// benchmarks run in any order (or interleaved) without switching roots under each other.
#pragma once

#include <string>

namespace bench {

// Made and selected on first use, with the program installed at its usual path; removed at exit.
std::string const& device_root();

} // namespace bench
