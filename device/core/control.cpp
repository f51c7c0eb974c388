// The device root, failure switches and call counters.
#include "state.h"

#include <device/control.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace device {
namespace {

struct RootState {
    std::mutex lock;
    std::optional<std::string> root;
    std::vector<std::function<void()>> hooks;
};

RootState& root_state()
{
    static RootState instance;
    return instance;
}

struct ArmedFailure {
    int count { 0 }; // -1: until cleared
    int passes { 0 }; // calls that still succeed before the failures begin
};

struct Switches {
    std::mutex lock;
    std::map<std::string, ArmedFailure, std::less<>> failures;
    // Never erased (a reset only zeroes them), so that threads may keep pointers to them.
    std::map<std::string, std::atomic<std::uint64_t>, std::less<>> counts;
    // The number of armed failures, so that calls need no lock while none is.
    std::atomic<std::size_t> armed { 0 };
};

Switches& switches()
{
    static Switches instance;
    return instance;
}

// The caller holds the lock.
bool consume_failure(Switches& s, std::string_view call)
{
    auto it = s.failures.find(call);
    if (it == s.failures.end())
        return false;
    if (it->second.passes > 0) {
        --it->second.passes;
        return false;
    }
    if (it->second.count > 0 && --it->second.count == 0) {
        s.failures.erase(it);
        s.armed.store(s.failures.size(), std::memory_order_release);
    }
    return true;
}

bool armed_failure(std::string_view call)
{
    auto& s = switches();
    if (s.armed.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard guard(s.lock);
    return consume_failure(s, call);
}

// The caller holds the lock.
auto counter_entry(Switches& s, std::string_view call)
{
    auto it = s.counts.find(call);
    if (it == s.counts.end())
        it = s.counts.try_emplace(std::string(call), 0).first;
    return it;
}

// The counter of a call. Each thread remembers the counters it used by the address of the
// name, nearly always a literal; the name is compared as well, because a name made at run time
// may come again at an address that held another.
std::atomic<std::uint64_t>& counter(const char* call)
{
    struct Slot {
        const char* key { nullptr };
        std::string const* name { nullptr };
        std::atomic<std::uint64_t>* count { nullptr };
    };
    thread_local std::array<Slot, 64> slots;
    auto hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(call)) * 0x9E3779B97F4A7C15ull;
    Slot& slot = slots[hash >> 58];
    if (slot.key == call && *slot.name == call)
        return *slot.count;
    auto& s = switches();
    std::lock_guard guard(s.lock);
    auto entry = counter_entry(s, call);
    slot = Slot { call, &entry->first, &entry->second };
    return entry->second;
}

} // namespace

void set_root(const std::string& host_path)
{
    auto& state = root_state();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard guard(state.lock);
        hooks = state.hooks;
    }
    for (auto& hook : hooks)
        hook();
    std::lock_guard guard(state.lock);
    if (host_path.empty())
        state.root.reset();
    else
        state.root = host_path;
}

std::string root()
{
    auto& state = root_state();
    std::lock_guard guard(state.lock);
    if (!state.root) {
        char const* env = std::getenv("DEVICE_ROOT");
        if (!env || !*env)
            return {};
        state.root = env;
    }
    return *state.root;
}

void fail(const std::string& call, int count, int after)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    if (count == 0)
        s.failures.erase(call);
    else
        s.failures[call] = ArmedFailure { count < 0 ? -1 : count, after > 0 ? after : 0 };
    s.armed.store(s.failures.size(), std::memory_order_release);
}

void clear_failures()
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    s.failures.clear();
    s.armed.store(0, std::memory_order_release);
}

bool should_fail(const std::string& call) { return armed_failure(call); }

std::uint64_t call_count(const std::string& call)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    auto it = s.counts.find(call);
    return it == s.counts.end() ? 0 : it->second.load(std::memory_order_relaxed);
}

void reset_call_counts()
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    for (auto& [name, count] : s.counts)
        count.store(0, std::memory_order_relaxed);
}

void count_call(const std::string& call)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    counter_entry(s, call)->second.fetch_add(1, std::memory_order_relaxed);
}

namespace detail {

std::string current_root() { return device::root(); }

std::string fs_dir()
{
    auto r = current_root();
    return r.empty() ? r : r + "/fs";
}

std::string system_dir()
{
    auto r = current_root();
    return r.empty() ? r : r + "/system";
}

void on_root_change(std::function<void()> hook)
{
    auto& state = root_state();
    std::lock_guard guard(state.lock);
    state.hooks.push_back(std::move(hook));
}

bool enter(const char* call)
{
    counter(call).fetch_add(1, std::memory_order_relaxed);
    return armed_failure(call);
}

} // namespace detail
} // namespace device
