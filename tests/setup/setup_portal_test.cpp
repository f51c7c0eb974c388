#include "setup_fixture.h"

#include <device/control.h>

#include <cstdio>

namespace {

class PortalShortcut : public test::SetupLibraryTest {
protected:
    static constexpr char shortcut_text[] = "41#\"\\Program Files\\Quor\\Parvela\\Parvela.exe\"";

    std::u16string in_programs(std::u16string const& name) const { return std::u16string(programs) + u"\\" + name; }
    std::vector<std::string> install_log(std::string const& name) const
    {
        return { "PORTAL is {KELMIR}", "static_capability_is_smartphone=PocketPC",
            "isrc={\\Windows\\Start Menu\\Programs\\Parvela.lnk} idst={\\Windows\\Start Menu\\Programs\\" + name + ".lnk}" };
    }
};

TEST_F(PortalShortcut, InstallRenamesTheShortcutAfterThePortalsProgramNameAndUninstallPutsItBack)
{
    struct Platform {
        char const* type;
        char16_t const* folder;
        char const* logged_folder;
    };
    for (auto platform : { Platform { "PocketPC", programs, "\\Windows\\Start Menu\\Programs" },
             Platform { "SmartPhone", start_menu, "\\Windows\\Start Menu" } }) {
        SCOPED_TRACE(platform.type);
        device::set_config("platform", platform.type);
        std::u16string folder = platform.folder;
        write(folder + u"\\Parvela.lnk", shortcut_text);
        write_language("PORTAL=KELMIR\r\nskin_ProgramName=X\r\n");
        log_on();
        load();

        EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
        EXPECT_FALSE(exists(folder + u"\\Parvela.lnk"));
        EXPECT_EQ(read(folder + u"\\X.lnk"), shortcut_text);
        std::string logged(platform.logged_folder);
        EXPECT_EQ(log(), (std::vector<std::string> { "PORTAL is {KELMIR}", std::string("static_capability_is_smartphone=") + platform.type,
                             "isrc={" + logged + "\\Parvela.lnk} idst={" + logged + "\\X.lnk}" }));

        EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
        EXPECT_FALSE(exists(folder + u"\\X.lnk"));
        EXPECT_EQ(read(folder + u"\\Parvela.lnk"), shortcut_text);
        // The platform is asked once per load of the library.
        auto lines = log();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "PORTAL is {KELMIR}");
        EXPECT_EQ(lines[1], "isrc={" + logged + "\\X.lnk} idst={" + logged + "\\Parvela.lnk}");
        unload();
        remove(device.host(folder + u"\\Parvela.lnk").c_str());
    }
}

TEST_F(PortalShortcut, NothingIsRenamedWithoutThePortalsLanguageFile)
{
    write(in_programs(u"Parvela.lnk"), shortcut_text);
    log_on();
    load();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(log(), (std::vector<std::string> { "chinese.lng not found" }));

    // Another portal, or none named: the file is read, nothing is moved.
    for (auto text : { "PORTAL=OTHER\nskin_ProgramName=X\n", "skin_ProgramName=X\n", "PORTAL=kelmir\nskin_ProgramName=X\n" }) {
        write_language(text);
        EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
        EXPECT_TRUE(exists(in_programs(u"Parvela.lnk"))) << text;
        EXPECT_FALSE(exists(in_programs(u"X.lnk"))) << text;
    }
    EXPECT_EQ(log().front(), "PORTAL is {kelmir}");
    write_language("skin_ProgramName=X\n");
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(log(), (std::vector<std::string> { "PORTAL is {PORTAL}" }));
}

TEST_F(PortalShortcut, AMissingProgramNameGivesTheKeysOwnNameAndAMissingShortcutIsLogged)
{
    write(in_programs(u"Parvela.lnk"), shortcut_text);
    write_language("PORTAL=KELMIR\n");
    log_on();
    load();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(exists(in_programs(u"skin_ProgramName.lnk")));

    // Installed a second time: the shortcut has gone already, the move fails and says so.
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(log().back(), "Move failed from {%programs%/Parvela.lnk} to {%programs%/skin_ProgramName.lnk}");
    EXPECT_TRUE(exists(in_programs(u"skin_ProgramName.lnk")));
}

TEST_F(PortalShortcut, TheMoveNeverOverwritesAShortcutOfThatName)
{
    write(in_programs(u"Parvela.lnk"), shortcut_text);
    write(in_programs(u"X.lnk"), "someone else's");
    write_language("PORTAL=KELMIR\nskin_ProgramName=X\n");
    log_on();
    load();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(read(in_programs(u"Parvela.lnk")), shortcut_text);
    EXPECT_EQ(read(in_programs(u"X.lnk")), "someone else's");
    auto expected = install_log("X");
    expected.push_back("Move failed from {%programs%/Parvela.lnk} to {%programs%/X.lnk}");
    EXPECT_EQ(log(), expected);
}

TEST_F(PortalShortcut, ANameThatWouldReachAnotherFolderIsRefusedOnInstallAndUninstall)
{
    // Shortcuts that are not ours, where the names below point.
    write(u"\\Windows\\StartUp\\X.lnk", "startup");
    write(u"\\Windows\\Start Menu\\X.lnk", "start menu");
    write(in_programs(u"Parvela.lnk"), shortcut_text);
    log_on();
    load();
    for (std::string name : std::vector<std::string> { "", ".", "..", "../StartUp/X", "..\\StartUp\\X", "../X", "Sub/X", "C:X", "tab\there",
             "nul\x01" }) {
        SCOPED_TRACE(name);
        write_language("PORTAL=KELMIR\nskin_ProgramName=" + name + "\n");
        EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(log(), (std::vector<std::string> { "PORTAL is {KELMIR}", "Bad program name {" + name + "}" }));
        EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
        auto lines = log();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "Bad program name {" + name + "}");
        EXPECT_EQ(read(u"\\Windows\\StartUp\\X.lnk"), "startup");
        EXPECT_EQ(read(u"\\Windows\\Start Menu\\X.lnk"), "start menu");
        EXPECT_EQ(read(in_programs(u"Parvela.lnk")), shortcut_text);
    }
}

TEST_F(PortalShortcut, AnyOtherNameIsAllowed)
{
    // UTF-16LE with its mark: the Chinese name is read as it is written.
    std::u16string text = u"\uFEFFPORTAL=KELMIR\r\nskin_ProgramName=\u77ED\u4FE1 Mobile.v2\r\n";
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    write_language(bytes);
    write(in_programs(u"Parvela.lnk"), shortcut_text);
    log_on();
    load();
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(exists(in_programs(u"\u77ED\u4FE1 Mobile.v2.lnk")));
    EXPECT_EQ(log(), install_log("\xE7\x9F\xAD\xE4\xBF\xA1 Mobile.v2"));
    EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
    EXPECT_TRUE(exists(in_programs(u"Parvela.lnk")));
}

} // namespace
