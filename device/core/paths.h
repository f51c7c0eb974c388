// Device paths to host paths: '\' or '/' separated, absolute from the root of fs/, each existing
// component found case-insensitively; ".." and names with forbidden characters are refused.
#pragma once

#include <device/base.h>

#include <string>
#include <vector>

namespace device::detail {

struct ResolvedPath {
    std::string host;                       // the host path under fs/
    std::string parent_host;                // the host path of the folder holding the last component
    std::u16string last_given;              // the last component as the caller spelled it
    std::vector<std::u16string> components; // device components, with the stored case where they exist
    bool parent_exists = false;             // every component before the last is a real folder
    bool exists = false;                    // the last component exists (a link counts)
    bool is_directory = false;
    bool is_link = false;                   // the last component is a host symbolic link
};

// 0, or ERROR_INVALID_NAME (bad component), ERROR_PATH_NOT_FOUND (no device root). With
// `wildcards`, '*' and '?' are allowed in the last component (which is then not looked up).
DWORD resolve_path(std::u16string_view device_path, ResolvedPath& out, bool wildcards = false);

// Resolves and sets the last error on failure; for the services' entry points.
bool resolve_or_fail(LPCWSTR device_path, ResolvedPath& out);

// The device path ("\A\B") of resolved components.
std::u16string device_path_of(const std::vector<std::u16string>& components);

// The host name of a directory entry matching `name` case-insensitively, or empty. The exact
// name wins over other spellings.
std::string find_entry(const std::string& host_dir, std::u16string_view name);

} // namespace device::detail
