// The registry's keys and values in system/registry.db. Names are kept as given and found by
// their folded form; every statement binds its parameters.
#pragma once

#include <device/base.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::detail {

using KeyId = std::int64_t;

struct RegistryValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// The four roots have fixed ids 1 to 4, in the order of their predefined handles.
constexpr KeyId k_root_key_ids = 4;

// The outcome of a store operation: ERROR_SUCCESS or the registry error to return.
using RegResult = LONG;

RegResult open_key_path(KeyId from, std::u16string_view sub_key, bool create, KeyId& out, bool* created);
bool key_exists(KeyId key);
// The path of a key below its root ("Software\Quor"), as stored.
std::u16string key_path(KeyId key);
RegResult query_value(KeyId key, std::u16string_view name, RegistryValue& out);
RegResult set_value(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
RegResult delete_value(KeyId key, std::u16string_view name);
// The key, its sub keys and all their values.
RegResult delete_key_tree(KeyId key);
// The index-th value in the order values were first set.
RegResult enum_value(KeyId key, DWORD index, RegistryValue& out);

// Creates the database and its roots at `path` (a new device root).
bool create_registry(const std::string& path);

} // namespace device::detail
