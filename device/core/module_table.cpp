#include "module_table.h"

#include "aygshell.h"
#include "shell.h"

#include <device/aygshell.h>
#include <device/gx.h>
#include <device/phone.h>

#include "../pim/find_matching.h"

namespace device::detail {

LONG phone_make_call(PHONEMAKECALLINFO* info);

const std::u16string_view k_module_names[] = {
    u"aygshell.dll", u"pimstore.dll", u"phone.dll", u"ceshell.dll", u"note_prj.dll", u"gx.dll",
};
const std::size_t k_module_count = std::size(k_module_names);

template<typename Function>
FARPROC proc(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// { module, ordinal (0: by name only), name (empty: by ordinal only), function }
const ModuleExport k_module_exports[] = {
    { u"aygshell.dll", 0, u"RegistryNotifyApp", proc(registry_notify_app) },
    { u"aygshell.dll", 0, u"RegistryStopNotification", proc(registry_stop_notification) },
    { u"ceshell.dll", CESHELL_SPECIAL_FOLDER_LOCATION, u"SHGetSpecialFolderLocation", proc(shell_special_folder_location) },
    { u"ceshell.dll", CESHELL_PATH_FROM_ID_LIST, u"SHGetPathFromIDList", proc(shell_path_from_id_list) },
    { u"note_prj.dll", NOTE_PRJ_FIND_FIRST_FLASH_CARD, u"FindFirstFlashCard", proc(find_first_flash_card) },
    { u"note_prj.dll", NOTE_PRJ_FIND_NEXT_FLASH_CARD, u"FindNextFlashCard", proc(find_next_flash_card) },
    { u"pimstore.dll", 0, u"FindMatchingContact", proc(pim::find_matching_contact) },
    { u"phone.dll", 0, u"PhoneMakeCall", proc(phone_make_call) },
    { u"gx.dll", 0, u"GXOpenInput", proc(GXOpenInput) },
    { u"gx.dll", 0, u"GXCloseInput", proc(GXCloseInput) },
    { u"aygshell.dll", 0, u"SHGetEmergencyCallList", proc(SHGetEmergencyCallList) },
};
const std::size_t k_module_export_count = std::size(k_module_exports);

} // namespace device::detail
