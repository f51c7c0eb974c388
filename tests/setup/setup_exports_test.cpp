#include "setup_fixture.h"

#include <foundation/platform/flavour.h>

#include <device/control.h>
#include <device/registry.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

using test::SetupLibraryTest;

TEST_F(SetupLibraryTest, ExportsTheFourEntryPointsByNameAndByOrdinalAndNothingElse)
{
    load();
    struct Export {
        char16_t const* name;
        WORD ordinal;
    };
    for (auto [name, ordinal] : { Export { u"Install_Exit", 1 }, Export { u"Install_Init", 2 },
             Export { u"Uninstall_Exit", 3 }, Export { u"Uninstall_Init", 4 } }) {
        FARPROC by_name = GetProcAddressW(module, name);
        EXPECT_NE(by_name, nullptr);
        EXPECT_EQ(GetProcAddressW(module, ordinal_name(ordinal)), by_name) << ordinal;
    }
    EXPECT_EQ(GetProcAddressW(module, ordinal_name(5)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Neither its own copies of the foundation and the platform nor what it links are exports.
    for (auto name : { u"get_log", u"_Z7get_logv", u"RegCreateKeyExW", u"MoveFileW", u"malloc", u"sqlite3_open_v2" })
        EXPECT_EQ(GetProcAddressW(module, name), nullptr);

    std::u16string path(64, u'\0');
    path.resize(GetModuleFileNameW(module, path.data(), 64));
    EXPECT_EQ(path, library_path);
}

TEST_F(SetupLibraryTest, EveryEntryPointReturnsZeroWhateverItIsGiven)
{
    log_on();
    load();
    write_language("PORTAL=KELMIR\nskin_ProgramName=X\n");
    for (char16_t const* folder : { static_cast<char16_t const*>(install_dir), u"\\Nowhere", static_cast<char16_t const*>(nullptr) }) {
        EXPECT_EQ(install_init(nullptr, TRUE, FALSE, folder), 0);
        EXPECT_EQ(install_init(nullptr, FALSE, TRUE, folder), 0);
        EXPECT_EQ(install_exit(nullptr, folder, 1, 2, 3, 4, 5), 0);
        EXPECT_EQ(uninstall_init(nullptr, folder), 0);
        EXPECT_EQ(uninstall_exit(nullptr), 0);
    }
}

TEST_F(SetupLibraryTest, ItsFoundationAndPlatformAreItsOwnNotTheLoaders)
{
    write(std::u16string(programs) + u"\\Parvela.lnk", "shortcut");
    write_language("PORTAL=KELMIR\nskin_ProgramName=X\n");
    load();
    // A failure armed in this process's platform does not reach the library's copy, and the
    // library's flavour of the foundation does not become this process's.
    device::fail("MoveFileW");
    device::reset_call_counts();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    device::clear_failures();
    EXPECT_TRUE(exists(std::u16string(programs) + u"\\X.lnk"));
    EXPECT_EQ(device::call_count("MoveFileW"), 0u);
    EXPECT_EQ(device::call_count("RegCreateKeyExW"), 0u);
    EXPECT_EQ(foundation_flavour(), Flavour::Program);
}

TEST_F(SetupLibraryTest, TheLastReleaseUnloadsTheLibraryAndAnotherPhoneGetsAFreshOne)
{
    load();
    HMODULE again = LoadLibraryW(library_path);
    EXPECT_EQ(again, module);
    FreeLibrary(again);
    unload();
    EXPECT_EQ(dlopen(PARVELA_SETUP_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);

    // A second phone in this process: the library's own platform finds the new root.
    test::TemporaryDevice other;
    std::filesystem::create_symlink(PARVELA_SETUP_LIBRARY, other.host(library_path));
    std::filesystem::create_directories(other.host(u"\\Temp"));
    log_on();
    load();
    EXPECT_EQ(install_exit(nullptr, u"\\Nowhere", 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(other.host(u"\\Temp\\installer.exe.txt")));
    unload();
}

TEST_F(SetupLibraryTest, ReadingTheLogSwitchCreatesItsKeyAndTheLogNamesTheInstaller)
{
    HKEY key = nullptr;
    ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, KEY_READ, &key), ERROR_SUCCESS);
    load();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(exists(u"\\Temp\\installer.exe.txt"));

    log_on();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(log(), (std::vector<std::string> { "chinese.lng not found" }));
}

} // namespace
