// COM apartment counting per thread, the task allocator, object creation from the class table,
// BSTR and VARIANT.
#include "com_object.h"
#include "fatal.h"
#include "state.h"

#include <device/com.h>
#include <device/com_control.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {
thread_local int t_com_inits = 0;

// The task allocator's blocks (the shell's item-id lists among them): freeing one it did not give,
// or freed already, is a fatal device error, as on a debug heap.
struct TaskBlocks {
    std::mutex lock;
    std::unordered_set<void*> blocks;
};
TaskBlocks& task_blocks()
{
    static TaskBlocks blocks;
    return blocks;
}
std::atomic<std::uint64_t> g_live_objects { 0 };
std::atomic<std::uint64_t> g_live_strings { 0 };
}

void device::detail::com_object_made() { ++g_live_objects; }
void device::detail::com_object_gone() { --g_live_objects; }
std::uint64_t device::com_live_objects() { return g_live_objects.load(); }
std::uint64_t device::com_live_strings() { return g_live_strings.load(); }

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
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block) {
        auto& state = task_blocks();
        std::lock_guard guard(state.lock);
        state.blocks.insert(block);
    }
    return block;
}

void CoTaskMemFree(void* memory)
{
    device::detail::enter("CoTaskMemFree");
    if (!memory)
        return;
    auto& state = task_blocks();
    std::lock_guard guard(state.lock);
    if (state.blocks.erase(memory) == 0)
        device::detail::fatal_device_error("CoTaskMemFree(" + device::detail::address_text(memory)
            + "): not a block of the task allocator, or freed already");
    std::free(memory);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    using namespace device::detail;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (enter("CoCreateInstance"))
        return REGDB_E_CLASSNOTREG;
    if (t_com_inits == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    for (std::size_t i = 0; i < k_com_class_count; ++i) {
        if (*k_com_classes[i].clsid == clsid)
            return k_com_classes[i].create(iid, object);
    }
    return REGDB_E_CLASSNOTREG;
}

// A BSTR is preceded by its length in bytes (a 32-bit count) and followed by a terminator.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (device::detail::enter("SysAllocStringLen"))
        return nullptr;
    auto bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    auto prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof(prefix));
    auto* string = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(string, text, bytes);
    else
        std::memset(string, 0, bytes);
    string[length] = 0;
    ++g_live_strings;
    return string;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    if (!text)
        return;
    --g_live_strings;
    std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t), sizeof(bytes));
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof(VARIANT));
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_UNKNOWN:
        if (value->punkVal)
            value->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(value);
    return S_OK;
}
