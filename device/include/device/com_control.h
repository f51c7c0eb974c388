// Leak counters of the device's COM side, for the tests. The program never includes this header.
#pragma once

#include <cstdint>

namespace device {

// COM objects of the device (POOM's and every other in-process server's) alive in this process.
std::uint64_t com_live_objects();
// BSTRs allocated and not yet freed in this process.
std::uint64_t com_live_strings();
// Blocks of the process heap allocated and not yet freed.
std::uint64_t heap_live_blocks();

} // namespace device
