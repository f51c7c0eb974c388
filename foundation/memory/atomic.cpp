#include <foundation/memory/atomic.h>

#include <device/sync.h>

void atomic_increment(std::int32_t volatile* count)
{
    InterlockedIncrement(count);
}

std::int32_t atomic_decrement(std::int32_t volatile* count)
{
    return InterlockedDecrement(count);
}
