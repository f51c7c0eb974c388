// The one place that hears of every registry value change made through the registry calls of
// this process: a value set or deleted (root, sub key path as stored, value name).
#pragma once

#include <device/registry.h>

#include <functional>
#include <string>

namespace device::detail {

struct RegistryChange {
    HKEY root;
    std::u16string sub_key;
    std::u16string value;
};

void add_registry_change_hook(std::function<void(const RegistryChange&)> hook);
void registry_value_changed(const RegistryChange& change);

} // namespace device::detail
