// The reference-counted base of every MAPI object of the device.
#pragma once

#include <device/mapi.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace device::mapi {

std::uint64_t live_objects();
void object_made();
void object_gone();

template<typename Interface>
class Object : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        if (iid != IID_IUnknown && !implements(iid))
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        // Every interface here derives from the one before it alone, so one pointer serves them all.
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

protected:
    Object() { object_made(); }
    virtual ~Object() { object_gone(); }

    // The interface ids this object answers besides IID_IUnknown.
    virtual bool implements(REFIID iid) const = 0;

    static bool one_of(REFIID iid, std::initializer_list<const IID*> ids)
    {
        for (auto const* id : ids) {
            if (iid == *id)
                return true;
        }
        return false;
    }

private:
    std::atomic<ULONG> m_references { 1 };
};

// Passes the reference of a new object to `out` as the interface asked for, or as its own
// interface when `iid` is null; an interface it lacks releases it.
template<typename Made>
HRESULT hand_out(Made* made, LPCIID iid, Made** out)
{
    *out = nullptr;
    if (!made)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    if (iid) {
        void* asked = nullptr;
        HRESULT result = made->QueryInterface(*iid, &asked);
        made->Release();
        if (FAILED(result))
            return result;
    }
    *out = made;
    return S_OK;
}

} // namespace device::mapi
