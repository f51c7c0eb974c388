#include "support/test_device.h"

#include <device/com.h>
#include <device/control.h>
#include <device/modules.h>
#include <device/shell.h>

#include <cstdlib>

namespace {

class Modules : public test::DeviceTest {};

TEST_F(Modules, LoadByFileNameInAnyCaseWithReferenceCounts)
{
    HMODULE a = LoadLibraryW(u"aygshell.dll");
    HMODULE b = LoadLibraryW(u"\\Windows\\AYGSHELL.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    for (auto name : { u"pimstore.dll", u"phone.dll", u"gx.dll", u"ceshell.dll", u"note_prj.dll" }) {
        HMODULE m = LoadLibraryW(name);
        EXPECT_NE(m, nullptr);
        FreeLibrary(m);
    }
    EXPECT_EQ(LoadLibraryW(u"missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
    // Freed as often as loaded: the handle is no longer valid.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetProcAddressW(a, ordinal_name(10)), nullptr);
}

TEST_F(Modules, ExportsByNameAndOrdinalAndTheirRemoval)
{
    HMODULE shell = LoadLibraryW(u"ceshell.dll");
    ASSERT_NE(shell, nullptr);
    FARPROC by_ordinal = GetProcAddressW(shell, ordinal_name(CESHELL_SPECIAL_FOLDER_LOCATION));
    ASSERT_NE(by_ordinal, nullptr);
    EXPECT_EQ(GetProcAddressW(shell, u"SHGetSpecialFolderLocation"), by_ordinal);
    EXPECT_EQ(GetProcAddressW(shell, ordinal_name(99)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddressW(shell, u"NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Removing the ordinal makes the export missing under both identities.
    device::remove_export(u"CESHELL.DLL", "#10");
    EXPECT_EQ(GetProcAddressW(shell, ordinal_name(10)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddressW(shell, u"SHGetSpecialFolderLocation"), nullptr);
    EXPECT_NE(GetProcAddressW(shell, ordinal_name(11)), nullptr);

    device::remove_module(u"ceshell.dll");
    EXPECT_EQ(LoadLibraryW(u"ceshell.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    device::restore_modules();
    HMODULE again = LoadLibraryW(u"ceshell.dll");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(GetProcAddressW(again, ordinal_name(10)), by_ordinal);
    FreeLibrary(again);
    FreeLibrary(shell);
}

TEST_F(Modules, CeshellSpecialFolders)
{
    HMODULE shell = LoadLibraryW(u"ceshell.dll");
    auto location = reinterpret_cast<SpecialFolderLocationProc>(GetProcAddressW(shell, ordinal_name(10)));
    auto path_of = reinterpret_cast<PathFromIdListProc>(GetProcAddressW(shell, ordinal_name(11)));
    ASSERT_TRUE(location && path_of);
    struct Case {
        int csidl;
        std::u16string path;
    } const cases[] = {
        { CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs" }, { CSIDL_PERSONAL, u"\\My Documents" },
        { CSIDL_FAVORITES, u"\\Windows\\Favorites" }, { CSIDL_STARTUP, u"\\Windows\\StartUp" },
        { CSIDL_STARTMENU, u"\\Windows\\Start Menu" }, { CSIDL_APPDATA, u"\\Application Data" },
        { CSIDL_WINDOWS, u"\\Windows" }, { CSIDL_PROGRAM_FILES, u"\\Program Files" },
    };
    for (auto const& c : cases) {
        ITEMIDLIST* list = nullptr;
        ASSERT_EQ(location(nullptr, c.csidl, &list), S_OK);
        ASSERT_NE(list, nullptr);
        char16_t buffer[MAX_PATH] {};
        EXPECT_TRUE(path_of(list, buffer));
        EXPECT_EQ(std::u16string(buffer), c.path);
        CoTaskMemFree(list);
    }
    ITEMIDLIST* none = nullptr;
    EXPECT_EQ(location(nullptr, 12345, &none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    char16_t buffer[MAX_PATH] {};
    EXPECT_FALSE(path_of(nullptr, buffer));
    FreeLibrary(shell);
}

TEST_F(Modules, ModuleFileNameAndItsBuffer)
{
    device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
    char16_t buffer[64] {};
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 64), 39u);
    EXPECT_EQ(std::u16string(buffer), u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
    // Too small: cut, terminated, and the buffer size returned.
    char16_t small[8];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(std::u16string(small), u"\\Progra");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    device::set_module_path(u"\\Windows\\tmail.exe");
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 64), 18u);
    // Without a path set here, the launcher's DEVICE_MODULE, else the installed program.
    device::set_module_path({});
    ::setenv("DEVICE_MODULE", "\\Windows\\Über.exe", 1);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 64), 17u);
    EXPECT_EQ(std::u16string(buffer), u"\\Windows\\Über.exe");
    ::unsetenv("DEVICE_MODULE");
    GetModuleFileNameW(nullptr, buffer, 64);
    EXPECT_EQ(std::u16string(buffer), u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
}

} // namespace
