#include "buffers.h"

#include "../core/state.h"

#include <device/mapi.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace device::mapi {
namespace {

// The buffers handed out and not yet freed: MAPIFreeBuffer takes back only these, and never
// reads memory it did not allocate.
struct Registry {
    Registry() { live.reserve(4096); }
    std::mutex lock;
    std::unordered_set<void*> live;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::atomic<std::uint64_t> g_live { 0 };

} // namespace

void* allocate_buffer(std::size_t size)
{
    if (size > (std::size_t(1) << 31))
        return nullptr;
    // At least one byte, so that every buffer has its own address.
    void* buffer = std::calloc(1, size ? size : 1);
    if (!buffer)
        return nullptr;
    {
        auto& buffers = registry();
        std::lock_guard guard(buffers.lock);
        buffers.live.insert(buffer);
    }
    ++g_live;
    return buffer;
}

bool free_buffer(void* buffer)
{
    {
        auto& buffers = registry();
        std::lock_guard guard(buffers.lock);
        if (buffers.live.erase(buffer) == 0)
            return false;
    }
    std::free(buffer);
    --g_live;
    return true;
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
    if (!buffer)
        return 0;
    return device::mapi::free_buffer(buffer) ? 0 : static_cast<ULONG>(MAPI_E_INVALID_PARAMETER);
}

void FreeProws(SRowSet* rows)
{
    if (!rows)
        return;
    for (ULONG i = 0; i < rows->cRows; ++i)
        MAPIFreeBuffer((rows->aRow + i)->lpProps);
    MAPIFreeBuffer(rows);
}
