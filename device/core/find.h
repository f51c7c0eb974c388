// Find handles: a snapshot of matching entries handed out one by one (files and storage cards).
#pragma once

#include "handles.h"

#include <device/files.h>

#include <string_view>
#include <vector>

namespace device::detail {

class FindObject final : public HandleObject {
public:
    bool closes_with_close_handle() const override { return false; }
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

// A name against a pattern of '*' and '?', case-insensitively.
bool name_matches(std::u16string_view pattern, std::u16string_view name);

// A find handle over the entries with the first in *data; INVALID_HANDLE_VALUE and
// ERROR_FILE_NOT_FOUND when there are none.
HANDLE start_find(std::vector<WIN32_FIND_DATAW> entries, WIN32_FIND_DATAW* data);

// The next entry of a find handle; ERROR_NO_MORE_FILES after the last.
BOOL find_next(HANDLE find, WIN32_FIND_DATAW* data);

} // namespace device::detail
