// Interlocked reference counts, shared by every reference-counted type of the system.
#pragma once

#include <cstdint>

void atomic_increment(std::int32_t volatile* count);
// Returns the new value.
std::int32_t atomic_decrement(std::int32_t volatile* count);
// The count as other threads last changed it through the two calls above.
std::int32_t atomic_read(std::int32_t volatile const* count);
