// POOM's entry in the device's class table. Internal to device/.
#pragma once

#include <device/com.h>

namespace device::pim {

// A new application object (CLSID_Application), asked for `iid`.
HRESULT create_application(REFIID iid, void** object);

} // namespace device::pim
