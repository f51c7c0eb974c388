// The registry's keys and values in system/registry.db. Names are kept as given and found by
// their folded form; every statement binds its parameters.
#pragma once

#include <device/base.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device::sql {
class Connection;
}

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

// The most levels of keys below a root the phone allows.
constexpr std::size_t k_deepest_key = 16;

// Opens (or creates) sub_key below the key `from`, which lies `from_depth` levels below its root.
// ERROR_INVALID_PARAMETER for a sub key that begins with a backslash, has an empty or overlong
// name, or would lie deeper than k_deepest_key.
RegResult open_key_path(KeyId from, std::size_t from_depth, std::u16string_view sub_key, bool create, KeyId& out,
    bool* created);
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

// The connection of the current root's registry.db, null when there is no root or it cannot be
// opened. The persistent notifications keep their table in the same database.
std::shared_ptr<sql::Connection> registry_connection();
// The root (1 to 4) a key lies below and its path from there with every name folded, the names
// joined by single backslashes; false when the key is gone.
bool folded_key_location(sql::Connection& c, KeyId key, KeyId& root, std::u16string& path);

// Creates the database and its roots at `path` (a new device root).
bool create_registry(const std::string& path);

} // namespace device::detail
