// Thread-local storage slots: a process-wide table of taken indices and, for every thread, its own
// values. Both live in storage that needs no constructor to run, so programs allocate slots from
// their static initialisers, before the entry function.
#include "state.h"

#include <device/process.h>

#include <array>
#include <mutex>

namespace {

struct SlotTable {
    std::mutex lock;
    std::array<bool, TLS_MINIMUM_AVAILABLE> taken {};
};

SlotTable& slot_table()
{
    static SlotTable table;
    return table;
}

// Zero-initialised per thread: a slot reads null until the thread stores into it.
thread_local std::array<LPVOID, TLS_MINIMUM_AVAILABLE> thread_values {};

} // namespace

DWORD TlsAlloc()
{
    if (device::detail::enter("TlsAlloc"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), TLS_OUT_OF_INDEXES;
    auto& table = slot_table();
    std::lock_guard<std::mutex> held(table.lock);
    for (DWORD index = 0; index < TLS_MINIMUM_AVAILABLE; ++index) {
        if (!table.taken[index]) {
            table.taken[index] = true;
            return index;
        }
    }
    return SetLastError(ERROR_NO_MORE_ITEMS), TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD index)
{
    if (index >= TLS_MINIMUM_AVAILABLE)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // A stored null is told from a failure by the error code.
    SetLastError(NO_ERROR);
    return thread_values[index];
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= TLS_MINIMUM_AVAILABLE)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    thread_values[index] = value;
    return TRUE;
}
