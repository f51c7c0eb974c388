// Special folders as item-id lists, and the storage-card enumeration.
#include "shell.h"

#include "attributes.h"
#include "find.h"
#include "host_errors.h"
#include "special_folders.h"
#include "state.h"
#include "utf.h"
#include "volumes.h"

#include <device/com.h>

#include <cstring>

// The device's item-id list: a tag and the CSIDL it names. Opaque to the program.
struct ITEMIDLIST {
    char tag[4];
    int csidl;
};

namespace device::detail {
namespace {
constexpr char k_list_tag[4] = { 'P', 'V', 'I', 'L' };
}

HRESULT shell_special_folder_location(HWND, int csidl, ITEMIDLIST** list)
{
    if (enter("SHGetSpecialFolderLocation"))
        return E_FAIL;
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    if (special_folder(csidl).empty())
        return E_FAIL;
    auto* made = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(ITEMIDLIST)));
    if (!made)
        return E_OUTOFMEMORY;
    std::memcpy(made->tag, k_list_tag, sizeof k_list_tag);
    made->csidl = csidl;
    *list = made;
    return S_OK;
}

// The caller's buffer holds MAX_PATH characters or more.
BOOL shell_path_from_id_list(const ITEMIDLIST* list, LPWSTR path)
{
    if (enter("SHGetPathFromIDList") || !list || !path || std::memcmp(list->tag, k_list_tag, sizeof k_list_tag) != 0)
        return fail_with(ERROR_INVALID_PARAMETER);
    auto folder = special_folder(list->csidl);
    if (folder.empty() || folder.size() >= MAX_PATH)
        return fail_with(ERROR_INVALID_PARAMETER);
    folder.copy(path, folder.size());
    path[folder.size()] = 0;
    return TRUE;
}

HANDLE find_first_flash_card(WIN32_FIND_DATAW* data)
{
    if (enter("FindFirstFlashCard") || !data) {
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<WIN32_FIND_DATAW> entries;
    auto base = fs_dir();
    for (auto const& card : storage_cards()) {
        WIN32_FIND_DATAW entry;
        if (fill_find_data(base + "/" + to_utf8(card.folder), card.folder, true, entry))
            entries.push_back(entry);
    }
    HANDLE find = start_find(std::move(entries), data);
    if (find == INVALID_HANDLE_VALUE)
        SetLastError(ERROR_NO_MORE_FILES);
    return find;
}

BOOL find_next_flash_card(HANDLE find, WIN32_FIND_DATAW* data)
{
    if (enter("FindNextFlashCard"))
        return fail_with(ERROR_NO_MORE_FILES);
    return find_next(find, data);
}

} // namespace device::detail
