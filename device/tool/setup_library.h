// A package's setup library, loaded through the phone's loader with its four entry points.
#pragma once

#include <device/modules.h>
#include <device/setup_entry.h>

#include <string>

namespace device::tool {

class SetupLibrary {
public:
    // Loads the library at the device path; error() tells why when it is not usable.
    explicit SetupLibrary(std::u16string const& device_path);
    ~SetupLibrary();
    SetupLibrary(SetupLibrary const&) = delete;
    SetupLibrary& operator=(SetupLibrary const&) = delete;

    // Loaded, with all four entry points.
    bool usable() const { return m_error.empty(); }
    std::string const& error() const { return m_error; }

    InstallInitProc install_init { nullptr };
    InstallExitProc install_exit { nullptr };
    UninstallInitProc uninstall_init { nullptr };
    UninstallExitProc uninstall_exit { nullptr };

private:
    template<typename Proc>
    void find(Proc& out, char16_t const* name);

    HMODULE m_module { nullptr };
    std::string m_error;
};

} // namespace device::tool
