// A phone with the setup library where the installer keeps it, loaded through the phone's loader
// as the installer (\Windows\installer.exe) loads it, and the program's folder with its files.
#pragma once

#include "support/test_device.h"

#include <device/modules.h>
#include <device/setup_entry.h>

#include <string>
#include <vector>

namespace test {

class SetupLibraryTest : public DeviceTest {
protected:
    static constexpr char16_t library_path[] = u"\\Windows\\AppMgr\\Quor Parvela.dll";
    static constexpr char16_t install_dir[] = u"\\Program Files\\Quor\\Parvela";
    static constexpr char16_t programs[] = u"\\Windows\\Start Menu\\Programs";
    static constexpr char16_t start_menu[] = u"\\Windows\\Start Menu";

    SetupLibraryTest();
    ~SetupLibraryTest() override;

    // Loads the library; the platform type and the log switch must be set before.
    void load();
    void unload();
    // Switches the installer's log on (the library reads the switch at every line).
    void log_on();
    // The installer's log, \Temp\installer.exe.txt, one line each, without "\n".
    std::vector<std::string> log() const;

    // chinese.lng in the program's folder, 8-bit text.
    void write_language(std::string const& text) const;
    // A file on the phone, and whether one exists and what it holds.
    void write(std::u16string const& path, std::string const& bytes) const;
    bool exists(std::u16string const& path) const;
    std::string read(std::u16string const& path) const;

    HMODULE module { nullptr };
    InstallInitProc install_init { nullptr };
    InstallExitProc install_exit { nullptr };
    UninstallInitProc uninstall_init { nullptr };
    UninstallExitProc uninstall_exit { nullptr };
};

} // namespace test
