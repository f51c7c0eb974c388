// The volumes of the phone: the main store and the storage cards (folders of fs/ named in the
// configuration as card.NAME = "FREE TOTAL").
#pragma once

#include <device/base.h>

#include <string>
#include <vector>

namespace device::detail {

struct Volume {
    std::u16string folder; // a card's folder name as stored in fs/; empty for the main store
    ULONGLONG free = 0;
    ULONGLONG total = 0;
};

// The configured cards whose folder exists, ordered by folder name.
std::vector<Volume> storage_cards();
// The volume of a first path component (empty for the root itself).
Volume volume_of(std::u16string_view first_component);
// True when the folder name (a child of the root) is a storage card.
bool is_card_folder(std::u16string_view name);

} // namespace device::detail
