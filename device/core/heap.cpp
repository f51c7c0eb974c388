// The process heap. Every block is known by address, so tests can count the blocks left over, and
// a free or reallocation of a foreign or freed block is a fatal device error, as on a debug heap:
// the phone would carry it out and corrupt its heap.
#include "fatal.h"
#include "host_errors.h"
#include "state.h"

#include <device/com_control.h>
#include <device/heap.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace device::detail {
namespace {

struct ProcessHeap {
    std::mutex lock;
    std::unordered_map<void*, std::size_t> blocks;
};

ProcessHeap& process_heap()
{
    static ProcessHeap heap;
    return heap;
}

// Any fixed non-null value serves as the handle: there is one heap.
HANDLE const k_process_heap = &process_heap();

bool is_heap(HANDLE heap) { return heap == k_process_heap; }

[[noreturn]] void invalid_block(char const* call, void const* block)
{
    fatal_device_error(std::string(call) + "(" + address_text(block) + "): not a block of this heap, or freed already");
}

} // namespace
} // namespace device::detail

using namespace device::detail;

HANDLE GetProcessHeap()
{
    enter("GetProcessHeap");
    process_heap();
    return k_process_heap;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes)
{
    if (enter("HeapAlloc") || !is_heap(heap)) {
        fail_with(is_heap(heap) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes == 0 ? 1 : bytes) : std::malloc(bytes == 0 ? 1 : bytes);
    if (!block) {
        fail_with(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& state = process_heap();
    std::lock_guard guard(state.lock);
    state.blocks.emplace(block, bytes);
    return block;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, std::size_t bytes)
{
    if (enter("HeapReAlloc") || !is_heap(heap)) {
        fail_with(is_heap(heap) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& state = process_heap();
    std::lock_guard guard(state.lock);
    if (!block) {
        fail_with(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto found = state.blocks.find(block);
    if (found == state.blocks.end())
        invalid_block("HeapReAlloc", block);
    std::size_t old_size = found->second;
    void* moved = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (!moved) {
        fail_with(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    state.blocks.erase(found);
    state.blocks.emplace(moved, bytes);
    if ((flags & HEAP_ZERO_MEMORY) && bytes > old_size)
        std::memset(static_cast<char*>(moved) + old_size, 0, bytes - old_size);
    return moved;
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block)
{
    enter("HeapFree");
    if (!is_heap(heap))
        return fail_with(ERROR_INVALID_HANDLE);
    if (!block)
        return TRUE;
    auto& state = process_heap();
    std::lock_guard guard(state.lock);
    auto found = state.blocks.find(block);
    if (found == state.blocks.end())
        invalid_block("HeapFree", block);
    state.blocks.erase(found);
    std::free(block);
    return TRUE;
}

std::size_t HeapSize(HANDLE heap, DWORD, LPCVOID block)
{
    enter("HeapSize");
    if (!is_heap(heap))
        return static_cast<std::size_t>(-1);
    auto& state = process_heap();
    std::lock_guard guard(state.lock);
    auto found = state.blocks.find(const_cast<void*>(block));
    return found == state.blocks.end() ? static_cast<std::size_t>(-1) : found->second;
}

std::uint64_t device::heap_live_blocks()
{
    auto& state = process_heap();
    std::lock_guard guard(state.lock);
    return state.blocks.size();
}
