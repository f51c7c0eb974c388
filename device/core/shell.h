// The exports of the built-in shell modules (ceshell.dll, note_prj.dll).
#pragma once

#include <device/shell.h>

namespace device::detail {

HRESULT shell_special_folder_location(HWND owner, int csidl, ITEMIDLIST** list);
BOOL shell_path_from_id_list(const ITEMIDLIST* list, LPWSTR path);
HANDLE find_first_flash_card(WIN32_FIND_DATAW* data);
BOOL find_next_flash_card(HANDLE find, WIN32_FIND_DATAW* data);

} // namespace device::detail
