#include "module_table.h"

namespace device::detail {

const std::u16string_view k_module_names[] = {
    u"aygshell.dll", u"pimstore.dll", u"phone.dll", u"ceshell.dll", u"note_prj.dll", u"gx.dll",
};
const std::size_t k_module_count = std::size(k_module_names);

const ModuleExport k_module_exports[] = {
    { u"", 0, u"", nullptr }, // keeps the table non-empty
};
const std::size_t k_module_export_count = std::size(k_module_exports);

} // namespace device::detail
