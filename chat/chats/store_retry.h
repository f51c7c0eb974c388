// When a new SMS store may be made after the store failed to count a folder: a second after the
// first failure, the wait doubling with each further failure up to a minute, so that a lasting
// fault costs a log-on now and then instead of one on every poll.
#pragma once

#include <cstdint>

class StoreRetry {
public:
    // Times are the tick count's milliseconds; the comparisons hold across its wrap.
    bool failing() const { return m_delay != 0; }
    // Whether a new store may be made at `now`: always while nothing failed.
    bool due(std::uint32_t now) const;
    // The store in use could not count a folder.
    void failed(std::uint32_t now);
    // Every folder was counted: the store works.
    void succeeded() { m_delay = 0; }

    static constexpr std::uint32_t first_delay = 1000;
    static constexpr std::uint32_t longest_delay = 60000;

private:
    std::uint32_t m_delay { 0 };
    std::uint32_t m_due { 0 };
};
