#include <foundation/platform/flavour.h>

#include <atomic>

namespace {

std::atomic<Flavour> s_flavour { Flavour::Program };

}

Flavour foundation_flavour()
{
    return s_flavour.load(std::memory_order_relaxed);
}

void set_foundation_flavour(Flavour flavour)
{
    s_flavour.store(flavour, std::memory_order_relaxed);
}
