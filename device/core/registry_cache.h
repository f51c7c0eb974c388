// Registry reads this process remembers while no process of the phone has changed the registry:
// every write bumps a change count all processes share (shared_counters.h), and a remembered read
// is trusted only under the count it was read at. A read takes its ticket before it reads the
// database, so a write that commits meanwhile always outdates what it keeps.
#pragma once

#include "shared_counters.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace device::detail {

struct CacheTicket {
    std::uint64_t count = 0;
    std::uint64_t generation = 0;
    bool usable = false;
};

template<typename Key, typename Value>
class RegistryReadCache {
public:
    // What a read of `key` gave while nothing has changed since, else read()'s result (which reads
    // the database), remembered when keep(result) says it is worth keeping.
    template<typename Read, typename Keep>
    Value read_through(Key key, Read read, Keep keep)
    {
        auto taken = ticket();
        if (auto known = find(taken, key))
            return std::move(*known);
        Value value = read();
        if (keep(value))
            remember(taken, std::move(key), value);
        return value;
    }

    // Forgets everything, and outdates the tickets handed out so far (a change of root).
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_entries.clear();
        ++m_generation;
    }

private:
    static constexpr std::size_t k_most_entries = 4096;

    // Taken before reading the database; an unusable ticket (no shared count) keeps nothing.
    CacheTicket ticket()
    {
        auto count = registry_change_count();
        std::lock_guard guard(m_lock);
        if (!count)
            return {};
        if (*count != m_count) {
            m_entries.clear();
            m_count = *count;
        }
        return { *count, m_generation, true };
    }

    std::optional<Value> find(CacheTicket const& ticket, Key const& key)
    {
        std::lock_guard guard(m_lock);
        if (!current(ticket))
            return std::nullopt;
        auto found = m_entries.find(key);
        return found == m_entries.end() ? std::nullopt : std::optional<Value>(found->second);
    }

    void remember(CacheTicket const& ticket, Key key, Value const& value)
    {
        std::lock_guard guard(m_lock);
        if (!current(ticket))
            return;
        if (m_entries.size() >= k_most_entries)
            m_entries.clear();
        m_entries.insert_or_assign(std::move(key), value);
    }

    bool current(CacheTicket const& ticket) const
    {
        return ticket.usable && ticket.count == m_count && ticket.generation == m_generation;
    }

    std::mutex m_lock;
    std::uint64_t m_count = 0;
    std::uint64_t m_generation = 0;
    std::map<Key, Value> m_entries;
};

} // namespace device::detail
