#include "registry_watch.h"

#include <mutex>
#include <vector>

namespace device::detail {
namespace {

struct Hooks {
    std::mutex lock;
    std::vector<std::function<void(const RegistryChange&)>> list;
};

Hooks& hooks()
{
    static Hooks instance;
    return instance;
}

} // namespace

void add_registry_change_hook(std::function<void(const RegistryChange&)> hook)
{
    auto& h = hooks();
    std::lock_guard guard(h.lock);
    h.list.push_back(std::move(hook));
}

void registry_value_changed(const RegistryChange& change)
{
    std::vector<std::function<void(const RegistryChange&)>> list;
    {
        auto& h = hooks();
        std::lock_guard guard(h.lock);
        list = h.list;
    }
    // Called outside the lock: a hook may use the registry itself.
    for (auto& hook : list)
        hook(change);
}

} // namespace device::detail
