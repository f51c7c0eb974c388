// What a registry key handle names, for services that keep registry paths of their own.
#pragma once

#include "registry_store.h"

#include <device/registry.h>

#include <string>

namespace device::detail {

// The root id (1 to 4) of a predefined root or an open key handle and the path below it, as
// stored when the key was opened; false for anything else.
bool registry_key_of(HKEY key, KeyId& root, std::u16string& path);

} // namespace device::detail
