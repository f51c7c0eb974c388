#include <foundation/path/path_macros.h>
#include <foundation/platform/flavour.h>

#include "platform_fresh_process.h"
#include "platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/shell.h>

#include <cstdlib>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

// The device's own program path, which every test process starts with.
std::u16string const program = u"\\Program Files\\Quor\\Parvela\\Parvela.exe";

class PathMacrosTest : public test::DeviceTest {
protected:
    ~PathMacrosTest() override { set_foundation_flavour(Flavour::Program); }

    struct Case {
        std::u16string path;
        std::u16string expected;
    };

    static void expect_expansions(std::vector<Case> const& cases)
    {
        for (auto const& c : cases)
            EXPECT_EQ(narrow(expand_path(c.path)), narrow(c.expected)) << narrow(c.path);
    }
};

TEST_F(PathMacrosTest, ProgramMacros)
{
    expect_expansions({
        { u"%app_path%/skins/bin/default.skin", u"\\Program Files\\Quor\\Parvela\\skins\\bin\\default.skin" },
        { u"%app_name%.txt", u"Parvela.exe.txt" },
        { u"%app_full_name%", program },
        { u"%app_path%", u"\\Program Files\\Quor\\Parvela" },
    });
}

TEST_F(PathMacrosTest, SpecialFolderMacros)
{
    expect_expansions({
        { u"%my_documents%/Parvela backup.html", u"\\My Documents\\Parvela backup.html" },
        { u"%windows%/tmail.exe", u"\\Windows\\tmail.exe" },
        { u"%startup%", u"\\Windows\\StartUp" },
        { u"%favorites%/x", u"\\Windows\\Favorites\\x" },
        { u"%programs%/Parvela.lnk", u"\\Windows\\Start Menu\\Programs\\Parvela.lnk" },
        { u"%start_menu%", u"\\Windows\\Start Menu" },
        { u"%appdata%/x", u"\\Application Data\\x" },
        { u"%program_files%/Quor", u"\\Program Files\\Quor" },
    });
}

TEST_F(PathMacrosTest, OnlyALeadingMacroInExactCase)
{
    expect_expansions({
        { u"a/%app_path%", u"a\\%app_path%" },
        { u"%APP_PATH%/x", u"%APP_PATH%\\x" },
        { u"%app_path", u"%app_path" },
        { u"%unknown%/x", u"%unknown%\\x" },
        { u"/Temp\\a/b", u"\\Temp\\a\\b" },
        { u"", u"" },
    });
}

TEST_F(PathMacrosTest, FolderTheShellCannotGiveExpandsToNothing)
{
    EXPECT_EQ(expand_path(u"%windows%/x"), u"\\Windows\\x");
    // Looked up again at every expansion.
    device::fail("SHGetSpecialFolderLocation");
    EXPECT_EQ(expand_path(u"%windows%/x"), u"\\x");
    EXPECT_EQ(special_folder_path(CSIDL_WINDOWS), u"");
    device::clear_failures();

    device::fail("SHGetPathFromIDList");
    EXPECT_EQ(special_folder_path(CSIDL_PERSONAL), u"");
    device::clear_failures();

    device::remove_export(u"ceshell.dll", "#11");
    EXPECT_EQ(expand_path(u"%my_documents%/x"), u"\\x");
    device::restore_modules();

    device::remove_module(u"ceshell.dll");
    EXPECT_EQ(expand_path(u"%my_documents%/x"), u"\\x");
    device::restore_modules();
    EXPECT_EQ(special_folder_path(CSIDL_PERSONAL), u"\\My Documents");
}

TEST_F(PathMacrosTest, SetupLibraryLacksFavoritesAndAppData)
{
    set_foundation_flavour(Flavour::SetupLibrary);
    expect_expansions({
        { u"%favorites%/x", u"%favorites%\\x" },
        { u"%appdata%/x", u"%appdata%\\x" },
        { u"%programs%/Parvela.lnk", u"\\Windows\\Start Menu\\Programs\\Parvela.lnk" },
        { u"%app_name%.txt", u"Parvela.exe.txt" },
        { u"%program_files%", u"\\Program Files" },
    });
}

TEST_F(PathMacrosTest, NarrowExpansionIsInTheAnsiCodePage)
{
    EXPECT_EQ(expand_path_narrow(u"%my_documents%/caf\u00E9.zip"), "\\My Documents\\caf\xE9.zip");
}

TEST_F(PathMacrosTest, AppPathReadsTheProgramPathLive)
{
    std::u16string longest(1023, u'x');
    longest[0] = u'\\';
    device::set_module_path(longest);
    EXPECT_EQ(get_app_path(), longest);
    device::set_module_path(u"\\Windows\\setup.exe");
    EXPECT_EQ(get_app_path(), u"\\Windows\\setup.exe");
    device::set_module_path({});
}

TEST_F(PathMacrosTest, ProgramValuesAreKeptFromTheFirstExpansion)
{
    auto full_name = expand_path(u"%app_full_name%");
    auto folder = expand_path(u"%app_path%");
    device::set_module_path(u"\\Windows\\other.exe");
    EXPECT_EQ(expand_path(u"%app_full_name%"), full_name);
    EXPECT_EQ(expand_path(u"%app_path%"), folder);
    EXPECT_EQ(get_app_path(), u"\\Windows\\other.exe");
    device::set_module_path({});
}

TEST_F(PathMacrosTest, TooLongProgramPathIsFatal)
{
    // Known to this process already, so the log keeps its name.
    ASSERT_EQ(expand_path(u"%app_name%"), u"Parvela.exe");
    test::start_log();
    EXPECT_EXIT(
        {
            device::set_module_path(u"\\" + std::u16string(1023, u'x'));
            get_app_path();
        },
        ::testing::ExitedWithCode(0), "");
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(narrow(lines.back()), "Gluck: path is more then MAX_PATH long @ get_app_path()");
}

TEST(PathMacrosFreshProcess, TooLongProgramPathAtTheFirstExpansionIsLoggedUnnamed)
{
    // In a new process nothing is known of the program yet: the fatal error's own log line needs
    // "%app_name%" while the path is being read, and goes to a log without the program's name.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::SharedDeviceRoot device;
    EXPECT_EXIT(
        {
            reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 1);
            device::set_module_path(u"\\" + std::u16string(2000, u'x'));
            expand_path(u"%app_path%/cache");
        },
        ::testing::ExitedWithCode(0), "");
    auto lines = test::log_lines(u"\\Temp\\.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(narrow(lines.back()), "Gluck: path is more then MAX_PATH long @ get_app_path()");
}

} // namespace
