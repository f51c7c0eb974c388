// The device root, failure switches and call counters.
#include "state.h"

#include <device/control.h>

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

struct Switches {
    std::mutex lock;
    std::map<std::string, int, std::less<>> failures;
    std::map<std::string, std::uint64_t, std::less<>> counts;
};

Switches& switches()
{
    static Switches instance;
    return instance;
}

bool consume_failure(Switches& s, std::string_view call)
{
    auto it = s.failures.find(call);
    if (it == s.failures.end())
        return false;
    if (it->second > 0 && --it->second == 0)
        s.failures.erase(it);
    return true;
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

void fail(const std::string& call, int count)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    if (count == 0)
        s.failures.erase(call);
    else
        s.failures[call] = count < 0 ? -1 : count;
}

void clear_failures()
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    s.failures.clear();
}

bool should_fail(const std::string& call)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    return consume_failure(s, call);
}

std::uint64_t call_count(const std::string& call)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    auto it = s.counts.find(call);
    return it == s.counts.end() ? 0 : it->second;
}

void reset_call_counts()
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    s.counts.clear();
}

void count_call(const std::string& call)
{
    auto& s = switches();
    std::lock_guard guard(s.lock);
    ++s.counts[call];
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
    auto& s = switches();
    std::string_view name(call);
    std::lock_guard guard(s.lock);
    auto it = s.counts.find(name);
    if (it == s.counts.end())
        s.counts.emplace(std::string(name), 1);
    else
        ++it->second;
    return !s.failures.empty() && consume_failure(s, name);
}

} // namespace detail
} // namespace device
