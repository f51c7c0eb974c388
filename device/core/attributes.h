// The platform's attributes and times of a host file system entry.
#pragma once

#include <device/files.h>

#include <string>

struct stat;

namespace device::detail {

// Attributes of an lstat result; `card` marks a storage card's folder.
DWORD attributes_of(const struct stat& info, bool card);
// Fills attributes, sizes and UTC times of the entry at `host_path` (not followed when a link).
bool fill_find_data(const std::string& host_path, std::u16string_view name, bool card, WIN32_FIND_DATAW& data);

} // namespace device::detail
