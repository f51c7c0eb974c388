// MAPI buffers: what MAPIAllocateBuffer hands out and MAPIFreeBuffer takes back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device::mapi {

// A zeroed buffer for MAPIFreeBuffer, made by the store itself (no failure switch); null only
// when memory runs out.
void* allocate_buffer(std::size_t size);

// Frees a buffer of allocate_buffer; false (and nothing read or freed) for any other pointer,
// including one already freed.
bool free_buffer(void* buffer);

std::uint64_t live_buffers();

} // namespace device::mapi
