#include "handles.h"

#include "state.h"

#include <mutex>
#include <unordered_map>

namespace device::detail {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> entries;
    // Values are multiples of 4 from 0x1000 up: never null, never INVALID_HANDLE_VALUE, never
    // one of the registry's predefined roots.
    std::uintptr_t next = 0x1000;
};

HandleTable& table()
{
    static HandleTable instance;
    return instance;
}

// A change of root closes every handle of the old one.
struct RootHook {
    RootHook() { on_root_change(clear_handles); }
} const g_root_hook;

} // namespace

HANDLE add_handle(std::shared_ptr<HandleObject> object)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto value = t.next;
    t.next += 4;
    t.entries.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> find_handle(HANDLE handle)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.entries.end() ? nullptr : it->second;
}

bool remove_handle(HANDLE handle)
{
    std::shared_ptr<HandleObject> dropped;
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.entries.end())
        return false;
    dropped = std::move(it->second);
    t.entries.erase(it);
    return true;
}

void clear_handles()
{
    std::unordered_map<std::uintptr_t, std::shared_ptr<HandleObject>> dropped;
    {
        auto& t = table();
        std::lock_guard guard(t.lock);
        dropped.swap(t.entries);
    }
}

} // namespace device::detail
