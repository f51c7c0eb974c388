// The skin and language choice over temporary install folders: the start-up order with its
// fallbacks, the submenus, and choices that apply, repeat or fail.
#include <toolkit/controls/skin_choice.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"
#include "toolkit/skin/test_skin.h"

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The Skin and Language values in this key hold the user's choices, as plain names without folder
// or extension.
std::u16string const choice_key = u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela";
// Left unexpanded and with forward slashes, because a skin opened by its name keeps its file name
// in this form. One found by the search has the expanded path with a backslash instead (found), so
// the two forms tell which way a skin was loaded.
std::u16string const skin_bin = u"%app_path%/skins/bin/";

// Cuts each unit to one byte, which is enough for the ASCII names used here and gives readable
// failure messages.
std::string narrow(std::u16string const& text) { return std::string(text.begin(), text.end()); }

// What a file of the install folder holds.
enum class Content { Skin, NotASkin, Language };

// One file to create; tables list them in the order the search is to find them.
struct InstallFile {
    std::u16string path; // under "%app_path%/"
    Content content;
};

// Each case of a table runs on a phone of its own (new_phone).
class SkinChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { new_phone(); }
    // Puts the log setting back to 0. The phone still exists here, as the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override { reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0); }

    // Registry, files and log must not carry over from one case to the next, so the whole device
    // is replaced. The log is started again and the language set again because both belong to the
    // new device. A test that needs another language sets it after this call.
    void new_phone()
    {
        m_phone.reset();
        m_phone.emplace();
        test::start_log();
        device::set_config("language", "0x0407"); // GERMAN: no file of that name in any case
    }

    // Turns a path in the install folder into the file on the host, so tests can create or remove
    // files without going through the device's own calls.
    static std::filesystem::path host(std::u16string const& path_in_app)
    {
        return device::host_path(expand_path(u"%app_path%/" + path_in_app));
    }
    // Files appear in the folder's search order in the order they are written.
    void put(std::u16string const& path_in_app, std::string const& bytes) const
    {
        std::filesystem::path const file = host(path_in_app);
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so the
        // file is written and closed before its creation is recorded on the next line.
        std::ofstream(file, std::ios::binary) << bytes;
        device::record_host_creation(file.string());
    }
    // The content is the least that serves: a skin with one empty form, a text that no skin loader
    // accepts, or a language file whose title is its own path.
    void put(InstallFile const& file)
    {
        switch (file.content) {
        case Content::Skin:
            put(file.path, skin_test::test_skin_bytes({ { u"FormMark", skin_test::TestNode() } }));
            break;
        case Content::NotASkin:
            put(file.path, "not a skin at all");
            break;
        case Content::Language:
            put(file.path, "Title=" + narrow(file.path) + "\r\n");
            break;
        }
    }
    void put_all(std::vector<InstallFile> const& files)
    {
        for (InstallFile const& file : files)
            put(file);
    }
    void put_skin(std::u16string const& name) { put({ u"skins/bin/" + name + u".skin", Content::Skin }); }
    // Language files lie directly in the install folder, skins in skins/bin below it.
    void put_language(std::u16string const& name, std::string const& text) { put(name + u".lng", text); }

    // Optional, so that new_phone can replace the device within one test.
    std::optional<test::TemporaryDevice> m_phone;

    // A missing value gives nullopt and not an empty text, so a test can tell that nothing was
    // written.
    static std::optional<std::u16string> stored(std::u16string const& value)
    {
        std::u16string text;
        if (!reg_get_string(choice_key, value, text))
            return std::nullopt;
        return text;
    }
    // Where the search finds a file: the expanded folder and its name.
    static std::u16string found(std::u16string const& folder, std::u16string const& name)
    {
        return expand_path(folder.empty() ? u"%app_path%" : u"%app_path%/" + folder) + u"\\" + name;
    }
    // Writes an item as name|text|node, with |checked added for the current one, so that a whole
    // submenu is compared in one step, order included.
    static std::vector<std::string> item_lines(std::vector<MenuItem> const& items)
    {
        std::vector<std::string> lines;
        for (MenuItem const& item : items)
            lines.push_back(narrow(item.name) + "|" + narrow(item.text) + "|" + narrow(item.item_node) + (item.checked ? "|checked" : ""));
        return lines;
    }
    // The whole line must match, not just a part of it.
    static bool logged(std::u16string const& line)
    {
        auto const lines = test::log_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Without a stored name the registry value is not written at all, which is the state after a first
// install.
struct StartupSkinCase {
    char const* what;
    std::vector<InstallFile> files;
    std::optional<std::u16string> stored;
    std::u16string expected; // the skin file loaded, empty: none
    bool several; // has_several_skins
};

// The stored name is tried first, then default, then the first selectable file in the folder. A
// file that fails to load counts like a missing one, and the next step follows.
TEST_F(SkinChoiceTest, StartupSkinFollowsTheRegistryThenDefaultThenTheSearch)
{
    std::u16string const bin = u"skins/bin";
    // The order of the files matters: in the broken case green is written before red and so is the
    // one found. The flag for several skins goes by names and not contents: broken.skin counts,
    // while splash and today skins do not. So splash, TODAY1 and blue together count as one.
    std::vector<StartupSkinCase> const cases {
        { "the stored skin", { { u"skins/bin/default.skin", Content::Skin }, { u"skins/bin/night.skin", Content::Skin } },
            u"night", skin_bin + u"night.skin", true },
        { "a stale stored skin loads default",
            { { u"skins/bin/night.skin", Content::Skin }, { u"skins/bin/default.skin", Content::Skin } }, u"gone",
            skin_bin + u"default.skin", true },
        { "nothing stored loads default", { { u"skins/bin/default.skin", Content::Skin } }, std::nullopt,
            skin_bin + u"default.skin", false },
        { "without default, splash and today skins are passed over",
            { { u"skins/bin/splash.skin", Content::Skin }, { u"skins/bin/TODAY1.skin", Content::Skin },
                { u"skins/bin/blue.skin", Content::Skin } },
            std::nullopt, found(bin, u"blue.skin"), false },
        { "prefixes are plain: SPLASHX and splash_hd are passed over too",
            { { u"skins/bin/SPLASHX.skin", Content::Skin }, { u"skins/bin/splash_hd.skin", Content::Skin },
                { u"skins/bin/Today_Blue.skin", Content::Skin }, { u"skins/bin/spla.skin", Content::Skin } },
            std::nullopt, found(bin, u"spla.skin"), false },
        { "only splash and today skins load nothing",
            { { u"skins/bin/splash.skin", Content::Skin }, { u"skins/bin/today.skin", Content::Skin } }, std::nullopt,
            u"", false },
        { "a candidate that is not a skin is skipped",
            { { u"skins/bin/broken.skin", Content::NotASkin }, { u"skins/bin/green.skin", Content::Skin },
                { u"skins/bin/red.skin", Content::Skin } },
            u"broken", found(bin, u"green.skin"), true },
        { "a default that is not a skin goes on to the search",
            { { u"skins/bin/default.skin", Content::NotASkin }, { u"skins/bin/red.skin", Content::Skin } }, std::nullopt,
            found(bin, u"red.skin"), true },
        { "no skins folder", {}, u"night", u"", false },
    };
    for (StartupSkinCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh phone the files and the stored name of the case before would decide this
        // one too.
        new_phone();
        put_all(c.files);
        if (c.stored)
            reg_set_string(choice_key, u"Skin", *c.stored);
        std::u16string const& expected = c.expected;
        PropertiesImpl properties;
        EXPECT_EQ(load_startup_skin(properties, u"Parvela", u""), !expected.empty());
        EXPECT_EQ(properties.has_skin(), !expected.empty());
        EXPECT_EQ(narrow(properties.skin_file()), narrow(expected));
        // Holds for a stale name as well: it stays stored although another skin was loaded.
        EXPECT_EQ(stored(u"Skin"), c.stored) << "start-up never writes the registry";
        EXPECT_EQ(has_several_skins(), c.several);
    }
}

// A stored name must be a plain file name. Slashes of both kinds, a colon and a control character
// are each refused before they become part of a path. The choice then falls back as for a missing
// file: to default for the skin and, as the German device language has no file here, to english.
TEST_F(SkinChoiceTest, StoredNamesThatLeaveTheFolderCountAsMissing)
{
    for (std::u16string const name : { u"..\\x", u"../x", u"a/b", u"C:x", u"x\ty" }) {
        SCOPED_TRACE(narrow(name));
        new_phone();
        // Each name would open a skin and a language file that exist.
        put({ u"skins/x.skin", Content::Skin });
        put({ u"x.lng", Content::Language });
        put_skin(u"default");
        put_language(u"english", "Title=English\r\n");
        reg_set_string(choice_key, u"Skin", name);
        reg_set_string(choice_key, u"Language", name);

        PropertiesImpl properties;
        EXPECT_TRUE(load_startup_skin(properties, u"Parvela", u""));
        EXPECT_EQ(properties.skin_file(), skin_bin + u"default.skin");
        EXPECT_TRUE(load_startup_language(properties, u"Parvela"));
        EXPECT_EQ(properties.file_name(), u"%app_path%/english.lng");
        // A refused name is logged in braces, which tells this case apart from a name whose file
        // is just missing. The bad value itself stays in the registry.
        EXPECT_TRUE(logged(u"Bad skin name {" + name + u"}"));
        EXPECT_TRUE(logged(u"Bad language name {" + name + u"}"));
        EXPECT_EQ(stored(u"Skin"), name);
        EXPECT_EQ(stored(u"Language"), name);
    }
}

// The order is the stored name, the device's language, english, then the first file found. The
// device's language is looked up by its upper-case English name, 0x0419 giving RUSSIAN.
TEST_F(SkinChoiceTest, StartupLanguageFollowsTheRegistryThenTheDeviceThenEnglishThenTheSearch)
{
    struct Case {
        char const* what;
        std::vector<InstallFile> files;
        std::optional<std::u16string> stored;
        char const* device_language;
        std::u16string expected;
        bool several;
    };
    // In the second case the file on disk is russian.lng; it opens in spite of the letter case,
    // but the file name kept is the one asked for, RUSSIAN.lng. In the english case russian.lng is
    // written first and would win a search, so the result shows that english is tried before
    // searching.
    std::vector<Case> const cases {
        { "the stored language", { { u"english.lng", Content::Language }, { u"russian.lng", Content::Language } },
            u"russian", "0x0409", u"%app_path%/russian.lng", true },
        { "the device's language in other letter case", { { u"english.lng", Content::Language }, { u"russian.lng", Content::Language } },
            std::nullopt, "0x0419", u"%app_path%/RUSSIAN.lng", true },
        { "a stale stored language falls to the device's",
            { { u"English.lng", Content::Language } }, u"gone", "0x0409", u"%app_path%/ENGLISH.lng", false },
        { "english when the device's has no file", { { u"russian.lng", Content::Language }, { u"english.lng", Content::Language } },
            std::nullopt, "0x0407", u"%app_path%/english.lng", true },
        { "else the first file the search finds", { { u"b.lng", Content::Language }, { u"a.lng", Content::Language } },
            std::nullopt, "0x0407", found(u"", u"b.lng"), true },
        { "no language file", {}, std::nullopt, "0x0407", u"", false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        new_phone();
        // Must come after new_phone, which sets the language to German.
        device::set_config("language", c.device_language);
        put_all(c.files);
        if (c.stored)
            reg_set_string(choice_key, u"Language", *c.stored);
        std::u16string const& expected = c.expected;
        PropertiesImpl properties;
        EXPECT_EQ(load_startup_language(properties, u"Parvela"), !expected.empty());
        EXPECT_EQ(narrow(properties.file_name()), narrow(expected));
        EXPECT_EQ(stored(u"Language"), c.stored);
        EXPECT_EQ(has_several_languages(), c.several);
    }
}

// There is no stored name, no german file and no english one, so the search decides. It meets
// b.lng first, whose only read fails, and must go on to a.lng instead of giving up.
TEST_F(SkinChoiceTest, SearchTriesTheNextLanguageWhenOneCannotBeRead)
{
    put_language(u"b", "Title=B\r\n");
    put_language(u"a", "Title=A\r\n");
    PropertiesImpl properties;
    device::fail("ReadFile", 1); // b.lng, made first and so found first
    EXPECT_TRUE(load_startup_language(properties, u"Parvela"));
    EXPECT_EQ(properties.file_name(), found(u"", u"a.lng"));
    EXPECT_EQ(properties.translate(u"Title"), u"A");
}

// Covers a line without an equals sign, a very long value, bytes above 0x7F and half a surrogate
// pair. None of them may stop the file from loading.
TEST_F(SkinChoiceTest, OddLanguageFilesLoadWithoutHarm)
{
    std::string const long_value(100000, 'v');
    // The lengths are given explicitly because the text has zero bytes in it, at which a plain
    // literal would end. It is a UTF-16 byte order mark, then K= with the single unit 0xD800 and a
    // line end, low byte first.
    std::string const utf16_lone_surrogate = std::string("\xFF\xFE", 2) + std::string("K\0=\0\x00\xD8\r\0\n\0", 10);
    put_language(u"english", "no equals sign here\r\nLong=" + long_value + "\r\nHigh=\xC0\xFF\r\n");
    put_language(u"russian", utf16_lone_surrogate);
    PropertiesImpl properties;
    ASSERT_TRUE(load_startup_language(properties, u"Parvela"));
    EXPECT_EQ(properties.translate(u"Long").size(), 100000u);
    // In a file without a byte order mark each byte becomes one unit, with its sign carried along:
    // 0xC0 is -64 as a signed char and so gives 0xFFC0.
    EXPECT_EQ(properties.translate(u"High"), std::u16string({ char16_t(0xFFC0), char16_t(0xFFFF) }));
    std::vector<MenuItem> none;
    EXPECT_TRUE(handle_language_menu(properties, u"Parvela", u"Language#russian", none, u"MenuElement"));
    // The lone surrogate comes through unchanged; it is neither dropped nor replaced.
    EXPECT_EQ(properties.translate(u"K"), std::u16string(1, char16_t(0xD800)));
}

// Sorting goes by character code, so English with its capital comes before de. The check mark
// ignores letter case: the loaded file is named ENGLISH.lng and the item English.
TEST_F(SkinChoiceTest, LanguageSubmenuListsTheFilesSortedWithTheCurrentCheckedAndCancelLast)
{
    put_language(u"russian", "Title=R\r\n");
    put_language(u"English", "Title=E\r\n");
    put_language(u"de", "Title=D\r\n");
    device::set_config("language", "0x0409");
    PropertiesImpl properties;
    ASSERT_TRUE(load_startup_language(properties, u"Parvela"));
    ASSERT_EQ(properties.file_name(), u"%app_path%/ENGLISH.lng");

    std::vector<MenuItem> items;
    // False although the name was handled: true is returned only when a language was loaded, and
    // here just the items were filled in.
    EXPECT_FALSE(handle_language_menu(properties, u"Parvela", u"Language", items, u"MenuElement"));
    EXPECT_EQ(item_lines(items), (std::vector<std::string> { "Language#English|English||checked", "Language#de|de|",
                                     "Language#russian|russian|", "Cancel||MenuElement" }));

    // Names that are not for this menu leave the list untouched, so a caller can offer one name to
    // several handlers. The match is exact in letter case, and a Language# with nothing after it
    // chooses nothing.
    std::vector<MenuItem> others;
    for (std::u16string const name : { u"Skin", u"language", u"Language#", u"Main", u"" })
        EXPECT_FALSE(handle_language_menu(properties, u"Parvela", name, others, u"MenuElement")) << narrow(name);
    EXPECT_TRUE(others.empty());
    EXPECT_FALSE(stored(u"Language"));
}

TEST_F(SkinChoiceTest, ChoosingALanguageReloadsUnlessItIsTheSameFile)
{
    put_language(u"russian", "Title=R\r\n");
    put_language(u"english", "Title=E\r\n");
    device::set_config("language", "0x0419");
    PropertiesImpl properties;
    ASSERT_TRUE(load_startup_language(properties, u"Parvela"));
    ASSERT_EQ(properties.file_name(), u"%app_path%/RUSSIAN.lng");
    std::vector<MenuItem> items;

    // Loaded at start-up under the device's name: the choice loads it again.
    EXPECT_TRUE(handle_language_menu(properties, u"Parvela", u"Language#russian", items, u"MenuElement"));
    EXPECT_EQ(properties.file_name(), u"%app_path%/russian.lng");
    EXPECT_EQ(stored(u"Language"), u"russian");
    // Now the same file name: nothing changes.
    reg_delete_value(choice_key, u"Language");
    // The stored value was deleted just before, so its absence afterwards proves that the repeated
    // choice did not write it again.
    EXPECT_FALSE(handle_language_menu(properties, u"Parvela", u"Language#russian", items, u"MenuElement"));
    EXPECT_FALSE(stored(u"Language"));

    EXPECT_TRUE(handle_language_menu(properties, u"Parvela", u"Language#english", items, u"MenuElement"));
    EXPECT_EQ(properties.translate(u"Title"), u"E");
    EXPECT_EQ(stored(u"Language"), u"english");
    // A choice adds no items; only the submenu's own name fills the list.
    EXPECT_TRUE(items.empty());
}

// The language must stay usable when a choice fails: the old texts and file name remain, and the
// name that could not be loaded is not stored, as the next start would only look for it in vain.
TEST_F(SkinChoiceTest, ChoosingADeletedLanguageChangesNothing)
{
    put_language(u"english", "Title=E\r\n");
    put_language(u"russian", "Title=R\r\n");
    PropertiesImpl properties;
    ASSERT_TRUE(load_startup_language(properties, u"Parvela"));
    // Removed after start-up, as when a file disappears while the menu is open.
    std::filesystem::remove(host(u"russian.lng"));
    std::vector<MenuItem> items;
    EXPECT_FALSE(handle_language_menu(properties, u"Parvela", u"Language#russian", items, u"MenuElement"));
    EXPECT_EQ(properties.translate(u"Title"), u"E");
    EXPECT_EQ(properties.file_name(), u"%app_path%/english.lng");
    EXPECT_FALSE(stored(u"Language"));
}

// The item text is the translation of the item's own name: Skin#default=Daylight gives Daylight.
// Blue has no such entry and shows its file name. Splash and Today_Blue are left out as they are
// at start-up, with letter case ignored, while the sorting puts Blue with its capital first.
TEST_F(SkinChoiceTest, SkinSubmenuShowsTheLanguagesNamesOfSelectableSkins)
{
    put_skin(u"night");
    put_skin(u"splash");
    put_skin(u"Today_Blue");
    put_skin(u"default");
    put_skin(u"Blue");
    put_language(u"english", "Skin#default=Daylight\r\nSkin#night=Night\r\n");
    PropertiesImpl properties;
    // Nothing is stored, so default is loaded, which is why its item is the checked one below.
    ASSERT_TRUE(load_startup_skin(properties, u"Parvela", u""));
    ASSERT_TRUE(load_startup_language(properties, u"Parvela"));

    std::vector<MenuItem> items;
    EXPECT_FALSE(handle_skin_menu(properties, u"Parvela", u"Skin", items, u"MenuElement"));
    EXPECT_EQ(item_lines(items), (std::vector<std::string> { "Skin#Blue|Blue|", "Skin#default|Daylight||checked",
                                     "Skin#night|Night|", "Cancel||MenuElement" }));
    std::vector<MenuItem> others;
    EXPECT_FALSE(handle_skin_menu(properties, u"Parvela", u"Language", others, u"MenuElement"));
    EXPECT_TRUE(others.empty());
}

// The name is stored only after the skin has loaded, so the registry does not end up with a choice
// that failed.
TEST_F(SkinChoiceTest, ChoosingASkinLoadsItAndRemembersItUnlessItFails)
{
    put_skin(u"default");
    put_skin(u"night");
    put({ u"skins/bin/broken.skin", Content::NotASkin });
    PropertiesImpl properties;
    ASSERT_TRUE(load_startup_skin(properties, u"Parvela", u""));
    std::vector<MenuItem> items;

    EXPECT_TRUE(handle_skin_menu(properties, u"Parvela", u"Skin#night", items, u"MenuElement"));
    EXPECT_EQ(properties.skin_file(), skin_bin + u"night.skin");
    EXPECT_EQ(stored(u"Skin"), u"night");

    // Three ways to get false: the skin is loaded already, the file is not a skin, or there is no
    // file. After each of them night is still loaded and stored, so a failed load must not have
    // thrown away the old skin first.
    for (std::u16string const name : { u"Skin#night", u"Skin#broken", u"Skin#gone" }) {
        EXPECT_FALSE(handle_skin_menu(properties, u"Parvela", name, items, u"MenuElement")) << narrow(name);
        EXPECT_EQ(properties.skin_file(), skin_bin + u"night.skin");
        EXPECT_TRUE(properties.has_skin());
        EXPECT_EQ(stored(u"Skin"), u"night");
    }
    // The submenu now checks night, whatever the letter case of the file.
    EXPECT_FALSE(handle_skin_menu(properties, u"Parvela", u"Skin", items, u"MenuElement"));
    // The broken skin is listed too: the submenu goes by file names and does not open the files,
    // so a bad one shows up only when it is chosen.
    EXPECT_EQ(item_lines(items),
        (std::vector<std::string> { "Skin#broken|broken|", "Skin#default|default|", "Skin#night|night||checked", "Cancel||MenuElement" }));
}

} // namespace
