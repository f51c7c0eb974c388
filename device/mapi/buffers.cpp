#include "buffers.h"

#include "../core/state.h"

#include <device/mapi.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace device::mapi {
namespace {

// The addresses of the buffers handed out and not yet freed, in an open-addressing table: a
// program reads and frees thousands of buffers a second, so no node is allocated per buffer.
class AddressSet {
public:
    AddressSet() : m_slots(1024, k_empty) { }

    void insert(std::uintptr_t address)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            rehash(m_live * 4 > m_slots.size() ? m_slots.size() * 2 : m_slots.size());
        for (std::size_t i = first(address);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == k_empty || m_slots[i] == k_gone) {
                m_used += m_slots[i] == k_empty ? 1 : 0;
                m_slots[i] = address;
                ++m_live;
                return;
            }
        }
    }

    bool erase(std::uintptr_t address)
    {
        for (std::size_t i = first(address); m_slots[i] != k_empty; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == address) {
                m_slots[i] = k_gone;
                --m_live;
                return true;
            }
        }
        return false;
    }

private:
    // No buffer lies at address 0 or 1.
    static constexpr std::uintptr_t k_empty = 0;
    static constexpr std::uintptr_t k_gone = 1;

    std::size_t first(std::uintptr_t address) const
    {
        return static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_slots.size() - 1);
    }

    void rehash(std::size_t size)
    {
        std::vector<std::uintptr_t> old(size, k_empty);
        old.swap(m_slots);
        m_used = 0;
        m_live = 0;
        for (auto address : old) {
            if (address != k_empty && address != k_gone)
                insert(address);
        }
    }

    std::vector<std::uintptr_t> m_slots;
    std::size_t m_used { 0 }; // live addresses and the marks of freed ones
    std::size_t m_live { 0 };
};

// MAPIFreeBuffer takes back only these, and never reads memory it did not allocate.
struct Registry {
    std::mutex lock;
    AddressSet live;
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
        buffers.live.insert(reinterpret_cast<std::uintptr_t>(buffer));
    }
    ++g_live;
    return buffer;
}

bool free_buffer(void* buffer)
{
    {
        auto& buffers = registry();
        std::lock_guard guard(buffers.lock);
        if (!buffers.live.erase(reinterpret_cast<std::uintptr_t>(buffer)))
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
