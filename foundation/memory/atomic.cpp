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

std::int32_t atomic_read(std::int32_t volatile const* count)
{
    return __atomic_load_n(count, __ATOMIC_ACQUIRE);
}
