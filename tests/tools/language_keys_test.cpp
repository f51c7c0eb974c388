// The language files' check (tools/check_language_keys.py) over a small repository of its own:
// every missing key is named with the file to add it to and where it is used.
#include "support/test_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LanguageKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sources use four keys: Cancel, About, Version and Title. The other texts are there
        // to be passed over: the tests expect no complaint about NotAKey, PORTAL or the empty
        // text, though no language file holds them.
        root = std::filesystem::path(device.root()) / "repository";
        write("toolkit/menu.cpp", "MenuItem cancel(u\"Cancel\", u\"\");\nitems.emplace_back(u\"About\", u\"\");\n");
        write("chat/screen.cpp", "text = properties.translate(u\"Version\") + u\" \" + version;\nlist.emplace_back(u\"NotAKey\");\n");
        write("setup/portal.cpp", "language.translate(u\"PORTAL\");\n");
        write("skins/default.xml", "<skin>\n  <text text=\"Title\"/>\n  <text text=\"\"/>\n</skin>\n");
    }
    void write(std::string const& path, std::string const& text) const
    {
        // Makes the folders on the way, so a test can name a path in a folder that does not exist
        // yet.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    test::ProgramRun check() const
    {
        std::string const script = std::string(PARVELA_TEST_SOURCE_DIR) + "/../tools/check_language_keys.py";
        return test::run_program(device.root(), { script, root.string() });
    }

    test::TemporaryDevice device;
    std::filesystem::path root;
};

TEST_F(LanguageKeysTest, NamesEachMissingKeyWithItsFileAndUse)
{
    write("languages/english.lng", "Cancel=Cancel\nAbout=About\nVersion=Version\nTitle=Parvela\nOnly=1\n");
    // Version is separated by a tab instead of an equals sign and must still count as present.
    // About and Only are left out: the first is reported by its use in the sources, the second,
    // which no source uses, by its line in the English file.
    write("languages/russian.lng", "Cancel=Отмена\nVersion\tВерсия\nTitle=Парвела\n");
    test::ProgramRun const run = check();
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
        "languages/russian.lng: no key About (used at toolkit/menu.cpp:2)\n"
        "languages/russian.lng: no key Only (which languages/english.lng has at line 5)\n"
        "2 missing; add each key=value line to the file named\n");
}

TEST_F(LanguageKeysTest, PassesWhenBothFilesHoldEveryKey)
{
    write("languages/english.lng", "Cancel=Cancel\nAbout=About\nVersion=Version\nTitle=Parvela\n");
    // The lines end in CR LF here, unlike the English file's, and one value holds a space; neither
    // may disturb the keys.
    write("languages/russian.lng", "Cancel=Отмена\r\nAbout=О программе\r\nVersion=Версия\r\nTitle=Парвела\r\n");
    test::ProgramRun const run = check();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "language keys: 4 in each file, every used key present\n");
}

} // namespace
