// POOM on a fresh phone: COM initialised, one application object logged on without a window, and
// helpers that read contacts through the platform's own calls.
#pragma once

#include "support/test_device.h"

#include <device/com.h>
#include <device/heap.h>
#include <device/pim.h>
#include <device/pim_control.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pim_test {

using device::ContactValue;

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template<typename T>
using Ref = std::unique_ptr<T, Releaser>;

template<typename T>
Ref<T> query(IUnknown* object, REFIID iid)
{
    void* result = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &result)))
        return nullptr;
    return Ref<T>(static_cast<T*>(result));
}

// The ids a contact reader asks for: the oid, the names and company, then every other field.
std::vector<CEPROPID> const& contact_ids();

// One property buffer on the process heap, freed at the end.
struct HeapBuffer {
    CEPROPVAL* values { nullptr };
    ULONG bytes { 0 };
    ~HeapBuffer()
    {
        if (values)
            HeapFree(GetProcessHeap(), 0, values);
    }
};

ContactValue text(CEPROPID id, std::u16string const& value);

class PoomTest : public test::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Ref<IPOutlookApp> create_app();
    Ref<IPOutlookApp2> app2();
    Ref<IFolder> contacts_folder(IPOutlookApp* app);
    Ref<IPOlItems2> indexed_items(IPOutlookApp* app);

    CEOID add(std::vector<ContactValue> const& values);

    Ref<IPOutlookApp> app;
};

} // namespace pim_test
