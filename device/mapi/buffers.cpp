#include "buffers.h"

#include "../core/state.h"

#include <device/mapi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace device::mapi {
namespace {

// Precedes every buffer; the magic value tells a MAPI buffer from any other pointer.
struct alignas(std::max_align_t) Header {
    std::uint64_t magic;
    std::size_t size;
};
constexpr std::uint64_t k_magic = 0x4D41504942554646ull;

std::atomic<std::uint64_t> g_live { 0 };

} // namespace

void* allocate_buffer(std::size_t size)
{
    if (size > (std::size_t(1) << 31))
        return nullptr;
    auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->magic = k_magic;
    header->size = size;
    ++g_live;
    return header + 1;
}

std::uint64_t live_buffers() { return g_live.load(); }

} // namespace device::mapi

SCODE MAPIAllocateBuffer(ULONG size, void** buffer)
{
    if (!buffer)
        return MAPI_E_INVALID_PARAMETER;
    *buffer = nullptr;
    if (device::detail::enter("MAPIAllocateBuffer"))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *buffer = device::mapi::allocate_buffer(size);
    return *buffer ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

ULONG MAPIFreeBuffer(void* buffer)
{
    using device::mapi::Header;
    if (!buffer)
        return 0;
    auto* header = static_cast<Header*>(buffer) - 1;
    if (header->magic != device::mapi::k_magic)
        return static_cast<ULONG>(MAPI_E_INVALID_PARAMETER);
    header->magic = 0;
    std::free(header);
    --device::mapi::g_live;
    return 0;
}

void FreeProws(SRowSet* rows)
{
    if (!rows)
        return;
    for (ULONG i = 0; i < rows->cRows; ++i)
        MAPIFreeBuffer((rows->aRow + i)->lpProps);
    MAPIFreeBuffer(rows);
}
