// The device's process-wide state shared by its services: the root, the configuration and the
// hooks that run when the root changes. Internal to device/.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace device::detail {

// The root as a host path; empty when no root is set and DEVICE_ROOT is missing.
std::string current_root();
// root/fs and root/system, or empty when there is no root.
std::string fs_dir();
std::string system_dir();

// Runs when the root changes (set_root): each service closes what it holds of the old root.
void on_root_change(std::function<void()> hook);

// Counts the call and reports whether an armed failure switch consumes it. Cheap enough for
// every call: no lock is taken while no switch is armed and the thread has met the name before.
bool enter(const char* call);

// The configuration's key=value pairs as they are now; one snapshot serves a call that reads
// several keys with one look at the file.
using ConfigValues = std::map<std::string, std::string>;
std::shared_ptr<ConfigValues const> config_snapshot();
std::string config_text(ConfigValues const& values, const std::string& key, const std::string& fallback);

// A configuration value read as an integer, or the fallback when missing or not a number.
long long config_int(const std::string& key, long long fallback);
long long config_int(ConfigValues const& values, const std::string& key, long long fallback);

} // namespace device::detail
