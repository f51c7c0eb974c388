// The reference-counted base of the device's COM objects, with the live-object count that leak
// tests read. Internal to device/.
#pragma once

#include <device/com.h>

#include <atomic>
#include <cstdint>

namespace device::detail {

void com_object_made();
void com_object_gone();

// Counts references for an object whose interfaces all derive from IUnknown; the subclass answers
// QueryInterface through `find_interface`, which returns the interface pointer or null.
template<typename Primary>
class ComObject : public Primary {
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
            return E_POINTER;
        *object = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<Primary*>(this)) : find_interface(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ComObject(ComObject const&) = delete;
    ComObject& operator=(ComObject const&) = delete;

protected:
    ComObject() { com_object_made(); }
    virtual ~ComObject() { com_object_gone(); }

    virtual void* find_interface(REFIID iid) = 0;

private:
    std::atomic<ULONG> m_references { 1 };
};

// A class of the in-process server table: makes a new object and asks it for `iid`.
using ClassFactory = HRESULT (*)(REFIID iid, void** object);

struct ComClass {
    const CLSID* clsid;
    ClassFactory create;
};

extern const ComClass k_com_classes[];
extern const std::size_t k_com_class_count;

} // namespace device::detail
