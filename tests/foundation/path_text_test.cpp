#include <foundation/path/path_text.h>

#include "support/test_device.h"

#include <functional>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

struct TextCase {
    std::u16string input;
    std::u16string expected;
};

void check_all(std::function<std::u16string(std::u16string const&)> const& function, std::vector<TextCase> const& cases)
{
    for (auto const& c : cases)
        EXPECT_EQ(narrow(function(c.input)), narrow(c.expected)) << "input: " << narrow(c.input);
}

TEST(PathText, Parts)
{
    check_all(strip_trailing_separator, {
        { u"\\a\\b\\", u"\\a\\b" }, { u"\\a\\b/", u"\\a\\b" }, { u"\\a\\b", u"\\a\\b" },
        { u"\\a\\\\", u"\\a\\" }, { u"\\", u"" }, { u"", u"" } });
    check_all(directory_part, {
        { u"\\My Documents\\x.html", u"\\My Documents\\" }, { u"a/b", u"a/" }, { u"\\a\\b\\", u"\\a\\b\\" },
        { u"name", u"" }, { u"", u"" } });
    check_all(file_name_part, {
        { u"\\Program Files\\Parvela.exe", u"Parvela.exe" }, { u"a/b.c", u"b.c" }, { u"\\a\\", u"" },
        { u"name", u"name" } });
    check_all(strip_extension, {
        { u"\\x\\help.lng", u"\\x\\help" }, { u"a.b\\c", u"a.b\\c" }, { u"a.tar.gz", u"a.tar" },
        { u"noext", u"noext" }, { u".hidden", u"" } });
    check_all(base_name, {
        { u"\\x\\help.lng", u"help" }, { u"a.b\\c", u"c" }, { u"/skins/today.skin", u"today" }, { u"x", u"x" } });
    check_all(parent_directory, {
        { u"\\a\\b\\", u"\\a\\" }, { u"\\a\\b", u"\\a\\" }, { u"\\a", u"\\" }, { u"\\", u"" }, { u"a", u"" } });
    check_all(to_forward_slashes, { { u"\\a\\b/c", u"/a/b/c" }, { u"x", u"x" } });
}

TEST(PathText, ExtensionPosition)
{
    struct Case {
        std::u16string path;
        int expected;
    };
    for (auto const& c : { Case { u"a.b\\c", -1 }, Case { u"a/b.c", 3 }, Case { u"\\x\\help.lng", 7 },
             Case { u"a.b.c", 3 }, Case { u"abc", -1 }, Case { u"", -1 }, Case { u"dir.d/", -1 } })
        EXPECT_EQ(extension_pos(c.path), c.expected) << narrow(c.path);
}

TEST(PathText, JoinPath)
{
    EXPECT_EQ(join_path(u"\\My Documents\\", u"x"), u"\\My Documents\\x");
    EXPECT_EQ(join_path(u"\\My Documents", u"x"), u"\\My Documents\\x");
    EXPECT_EQ(join_path(u"/skins/", u"bin"), u"/skins\\bin");
    EXPECT_EQ(join_path(u"", u"x"), u"x");
    EXPECT_EQ(join_path(u"\\", u"Storage Card"), u"\\Storage Card");
}

class PathCompareTest : public test::DeviceTest { };

TEST_F(PathCompareTest, SamePathIgnoresCaseSlashesAndTrailingSeparator)
{
    EXPECT_TRUE(same_path(u"\\Storage Card\\Backup\\", u"/storage card/backup"));
    EXPECT_TRUE(same_path(u"%my_documents%", u"\\My Documents"));
    EXPECT_EQ(normalize_path(u"%my_documents%/Sub/"), u"\\my documents\\sub");
    EXPECT_FALSE(same_path(u"\\a\\b", u"\\a\\bc"));
    EXPECT_FALSE(same_path(u"\\a\\b\\\\", u"\\a\\b"));
}

TEST_F(PathCompareTest, PrefixesPlainAndByWholeComponents)
{
    struct Case {
        std::u16string prefix;
        std::u16string path;
        bool starts_with;
        bool lies_in;
    };
    Case const cases[] = {
        { u"\\Storage Card", u"\\storage card\\My Documents", true, true },
        { u"\\Storage Card", u"\\Storage Card", true, true },
        { u"\\a\\b", u"/A/B/c.txt", true, true },
        { u"%my_documents%", u"\\My Documents\\Personal", true, true },
        // A trailing separator: the path is shorter than the plain prefix, but it is the folder.
        { u"\\Storage Card\\", u"\\Storage Card", false, true },
        // A card "\Storage" does not hold "\Storage Card"; the text still begins with it.
        { u"\\Storage", u"\\Storage Card\\My Documents", true, false },
        { u"splash", u"Splash_blue.skin", true, false },
        { u"today", u"tod.skin", false, false },
        { u"\\a\\b", u"\\a", false, false },
        { u"\\a\\b", u"\\x\\b", false, false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(path_starts_with(c.prefix, c.path), c.starts_with) << narrow(c.prefix) << " / " << narrow(c.path);
        EXPECT_EQ(path_lies_in(c.prefix, c.path), c.lies_in) << narrow(c.prefix) << " / " << narrow(c.path);
    }
}

TEST_F(PathCompareTest, PathRootIsTheFirstComponentOfTheExpansion)
{
    EXPECT_EQ(path_root(u"%windows%/tmail.exe"), u"\\");
    EXPECT_EQ(path_root(u"/Storage Card/x"), u"\\");
    EXPECT_EQ(path_root(u"relative\\x"), u"relative\\");
    EXPECT_EQ(path_root(u"name"), u"");
}

} // namespace
