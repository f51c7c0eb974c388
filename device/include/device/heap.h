// The process heap: blocks the caller owns and frees on the heap that gave them. POOM returns
// property buffers on the heap the caller names.
#pragma once

#include <device/base.h>

constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// The heap of this process; never null and never destroyed.
HANDLE GetProcessHeap();

// A new block of at least `bytes` (0 gives a valid block), zeroed with HEAP_ZERO_MEMORY; null when
// out of memory or for a handle that is no heap.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes);
// The block moved or resized, its first min(old, new) bytes kept (with HEAP_ZERO_MEMORY a grown
// part is zeroed). Null on failure, and the old block is then still valid and unchanged. A block
// this heap did not give, or freed already, is a fatal device error.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, std::size_t bytes);
// A null block is TRUE. A block that this heap did not give, or freed already, is a fatal device
// error (its line names the block), as on a debug heap.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// The size the block was asked for, or (std::size_t)-1 for a block this heap did not give.
std::size_t HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
