#include "setup_library.h"

#include "../core/utf.h"

namespace device::tool {

SetupLibrary::SetupLibrary(std::u16string const& device_path)
    : m_module(LoadLibraryW(device_path.c_str()))
{
    if (!m_module) {
        m_error = "cannot load the setup library " + detail::to_utf8(device_path) + " (error "
            + std::to_string(GetLastError()) + ")";
        return;
    }
    find(install_init, u"Install_Init");
    find(install_exit, u"Install_Exit");
    find(uninstall_init, u"Uninstall_Init");
    find(uninstall_exit, u"Uninstall_Exit");
}

SetupLibrary::~SetupLibrary()
{
    if (m_module)
        FreeLibrary(m_module);
}

template<typename Proc>
void SetupLibrary::find(Proc& out, char16_t const* name)
{
    out = reinterpret_cast<Proc>(GetProcAddressW(m_module, name));
    if (!out && m_error.empty())
        m_error = "the setup library has no entry point " + detail::to_utf8(name);
}

} // namespace device::tool
