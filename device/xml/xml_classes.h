// MSXML's entry in the device's class table. Internal to device/.
#pragma once

#include <device/com.h>

namespace device::xml {

// A new empty DOMDocument (CLSID_DOMDocument), asked for `iid`.
HRESULT create_dom_document(REFIID iid, void** object);

} // namespace device::xml
