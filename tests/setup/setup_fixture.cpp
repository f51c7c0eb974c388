#include "setup_fixture.h"

#include <device/control.h>
#include <device/registry.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {

SetupLibraryTest::SetupLibraryTest()
{
    namespace fs = std::filesystem;
    device::set_module_path(u"\\Windows\\installer.exe");
    fs::create_symlink(PARVELA_SETUP_LIBRARY, device.host(library_path));
    fs::create_directories(device.host(install_dir));
}

SetupLibraryTest::~SetupLibraryTest()
{
    unload();
    device::set_module_path({});
}

void SetupLibraryTest::load()
{
    module = LoadLibraryW(library_path);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    install_init = reinterpret_cast<InstallInitProc>(GetProcAddressW(module, u"Install_Init"));
    install_exit = reinterpret_cast<InstallExitProc>(GetProcAddressW(module, u"Install_Exit"));
    uninstall_init = reinterpret_cast<UninstallInitProc>(GetProcAddressW(module, u"Uninstall_Init"));
    uninstall_exit = reinterpret_cast<UninstallExitProc>(GetProcAddressW(module, u"Uninstall_Exit"));
    ASSERT_TRUE(install_init && install_exit && uninstall_init && uninstall_exit);
}

void SetupLibraryTest::unload()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

void SetupLibraryTest::log_on()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, &disposition),
        ERROR_SUCCESS);
    DWORD on = 1;
    RegSetValueExW(key, u"Log", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&on), sizeof on);
    RegCloseKey(key);
}

std::vector<std::string> SetupLibraryTest::log() const
{
    std::string bytes = read(u"\\Temp\\installer.exe.txt");
    std::vector<std::string> lines;
    if (bytes.compare(0, 2, "\xFF\xFE") != 0)
        return lines;
    std::u16string line;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit != u'\n') {
            line += unit;
            continue;
        }
        // UTF-8, so that the expectations read as the text they are.
        std::string narrow;
        for (char16_t c : line) {
            if (c < 0x80) {
                narrow += static_cast<char>(c);
            } else if (c < 0x800) {
                narrow += static_cast<char>(0xC0 | c >> 6);
                narrow += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                narrow += static_cast<char>(0xE0 | c >> 12);
                narrow += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                narrow += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        lines.push_back(narrow);
        line.clear();
    }
    return lines;
}

void SetupLibraryTest::write_language(std::string const& text) const
{
    write(std::u16string(install_dir) + u"\\chinese.lng", text);
}

void SetupLibraryTest::write(std::u16string const& path, std::string const& bytes) const
{
    std::ofstream(device.host(path), std::ios::binary) << bytes;
}

bool SetupLibraryTest::exists(std::u16string const& path) const
{
    std::error_code ignored;
    return std::filesystem::exists(device.host(path), ignored);
}

std::string SetupLibraryTest::read(std::u16string const& path) const
{
    std::ifstream in(device.host(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace test
