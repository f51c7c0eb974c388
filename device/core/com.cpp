// COM apartment counting per thread and the task allocator.
#include "state.h"

#include <device/com.h>

#include <cstdlib>

namespace {
thread_local int t_com_inits = 0;
}

HRESULT CoInitializeEx(void*, DWORD)
{
    if (device::detail::enter("CoInitializeEx"))
        return E_OUTOFMEMORY;
    // The first initialisation of a thread gives S_OK, each further one S_FALSE; every
    // successful call is paired with a CoUninitialize.
    return t_com_inits++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    device::detail::enter("CoUninitialize");
    if (t_com_inits > 0)
        --t_com_inits;
}

void* CoTaskMemAlloc(std::size_t bytes)
{
    if (device::detail::enter("CoTaskMemAlloc"))
        return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void CoTaskMemFree(void* memory)
{
    device::detail::enter("CoTaskMemFree");
    std::free(memory);
}
