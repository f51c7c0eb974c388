// The About screen over the installed default skin and language files, and over small skins that
// lack one of its nodes.
#include <chat/screens/about_container.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using skin_test::TestNode;

// Keeps only ASCII intact, which is why the Russian text below is compared as UTF-16 instead.
std::string narrow(std::u16string const& text) { return std::string(text.begin(), text.end()); }

class AboutContainerTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        // Logging has to run before a test builds its screen, because reload_lines() counts what
        // the screen's constructor logs too.
        test::start_log();
        std::filesystem::path const app = device.host(expand_path(u"%app_path%"));
        // The recursive copy creates "bin" but not its missing parents, so "skins" has to exist
        // first.
        std::filesystem::create_directories(app / "skins");
        std::filesystem::copy(PARVELA_INSTALL_DIR "/skins/bin", app / "skins" / "bin", std::filesystem::copy_options::recursive);
        // The language files go beside the skins folder, where the tests load them from as
        // %app_path%/english.lng and russian.lng.
        for (char const* language : { "english.lng", "russian.lng" })
            std::filesystem::copy_file(std::filesystem::path(PARVELA_INSTALL_DIR) / language, app / language);
    }
    // Runs even when a fatal assertion has ended the test body, so the registry value is put back
    // to 0 either way.
    void TearDown() override { reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0); }

    // The screen placed on a 240 x 320 screen, its list given one tick to make its row.
    static AboutElementTop& laid_out_row(AboutContainer& about)
    {
        about.place_x(0, 240);
        about.place_y(0, 320);
        about.tick(0.04);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_EQ(about.list()->rows().size(), 1u);
        // Casting to a reference throws std::bad_cast for a row of another type, so the test fails
        // here instead of going on with a null pointer.
        return dynamic_cast<AboutElementTop&>(*about.list()->rows().front());
    }
    static std::u16string text_of(Element const& row, std::u16string const& id)
    {
        // An id that is missing or belongs to another kind of element gives "(none)", which shows
        // up as a plain mismatch in the comparison.
        auto const* text = find_child_as<TextElement>(row, id);
        return text ? text->text() : u"(none)";
    }
    static int reload_lines()
    {
        // Counts over the whole log so far, so the result is a running total within a test: 1
        // after construction, 2 after one reload. rfind with position 0 matches only at the start
        // of a line.
        auto const lines = test::log_lines();
        return int(std::count_if(lines.begin(), lines.end(),
            [](std::u16string const& line) { return line.rfind(u"AboutContainer::reload_skin() = ", 0) == 0; }));
    }

    // A fixture member, so it exists before the properties and screens local to a test body and is
    // destroyed after them.
    BuiltinNodeTypes types;
};

TEST_F(AboutContainerTest, ShowsTheNameAndVersionAndFollowsTheLanguage)
{
    PropertiesImpl properties(u"%app_path%/skins/bin/default.skin", get_screen_metrics());
    ASSERT_TRUE(properties.has_skin());
    // The language is loaded before the screen is built, because the constructor already fills in
    // its texts.
    ASSERT_TRUE(properties.reload(u"%app_path%/english.lng"));
    AboutContainer about(properties, u"1.22");
    EXPECT_EQ(reload_lines(), 1);
    AboutElementTop& row = laid_out_row(about);
    EXPECT_EQ(narrow(text_of(row, u"app")), "Parvela");
    EXPECT_EQ(narrow(text_of(row, u"version")), "Version 1.22");
    EXPECT_EQ(narrow(text_of(row, u"portal")), "parvela.example");

    ASSERT_TRUE(properties.reload(u"%app_path%/russian.lng"));
    // Carries the newly loaded language to the living screen. Together with the reload above it
    // must run reload_skin() just once more, and the row is fetched again afterwards instead of
    // using the earlier reference.
    properties.send_reload_skin();
    EXPECT_EQ(reload_lines(), 2);
    AboutElementTop& russian = laid_out_row(about);
    EXPECT_EQ(text_of(russian, u"version"), u"Версия 1.22");
    EXPECT_EQ(text_of(russian, u"app"), u"Parvela");
}

TEST_F(AboutContainerTest, TheTwoLinksOpenTheBrowserWithTheLanguagesAddresses)
{
    PropertiesImpl properties(u"%app_path%/skins/bin/default.skin", get_screen_metrics());
    ASSERT_TRUE(properties.reload(u"%app_path%/english.lng"));
    AboutContainer about(properties, u"1.22");
    AboutElementTop& row = laid_out_row(about);
    for (char16_t const* id : { u"btn_portal", u"quor" }) {
        auto* button = find_child_as<ButtonElement>(row, id);
        ASSERT_TRUE(button) << narrow(id);
        // The click handler is called directly with an empty event, so the test depends on which
        // button is passed and not on a pen position.
        row.on_click(*button, ButtonEvent {});
    }
    // The log gathers both launches in click order, one per line, with a tab between the program
    // and its address.
    EXPECT_EQ(device::launched_log(), "iexplore.exe\thttp://parvela.example/\niexplore.exe\thttp://quor.example/\n");
}

TEST_F(AboutContainerTest, ASkinLackingANodeNamesTheParentAndTheChild)
{
    // Builds the screen's node with one id left out; an empty string leaves out nothing. "list"
    // and "back" lie inside the panel, so dropping "about_panel" takes them away as well.
    auto const about_node = [](std::u16string const& without) {
        TestNode panel(u"node", u"about_panel");
        if (without != u"list")
            panel.child(TestNode(u"vlist", u"list"));
        if (without != u"back")
            panel.child(TestNode(u"button", u"back"));
        TestNode about;
        if (without != u"about_panel")
            about.child(panel);
        return about;
    };
    // The same for the list's row, whose five nodes all lie directly under its top node.
    auto const row_node = [](std::u16string const& without) {
        TestNode row;
        for (auto const& [type, id] : std::vector<std::pair<std::u16string, std::u16string>> {
                 { u"text", u"app" }, { u"text", u"version" }, { u"text", u"portal" }, { u"button", u"btn_portal" },
                 { u"button", u"quor" } }) {
            if (id != without)
                row.child(TestNode(id == u"portal" ? u"node" : type, id));
        }
        return row;
    };
    // An empty parent stands for the top node itself, which is built without an id.
    struct Case {
        std::u16string without;
        std::u16string parent;
    };
    for (Case const& c : std::vector<Case> { { u"about_panel", u"" }, { u"list", u"about_panel" }, { u"back", u"about_panel" },
             { u"app", u"" }, { u"version", u"" }, { u"portal", u"" }, { u"btn_portal", u"" }, { u"quor", u"" } }) {
        SCOPED_TRACE(narrow(c.without));
        // Tells the two places of failure apart: the screen's own nodes are looked up by the
        // constructor, the row's nodes only when a row is made.
        bool const in_row = c.without != u"about_panel" && c.without != u"list" && c.without != u"back";
        // The unnamed stream is destroyed at the end of this statement, so the file is written and
        // closed before the properties read it. Only one of the two nodes lacks something in each
        // round.
        std::ofstream(device.host(u"\\Temp\\about.skin"), std::ios::binary) << skin_test::test_skin_bytes(
            { { u"About", about_node(in_row ? u"" : c.without) }, { u"AboutElementTop", row_node(in_row ? c.without : u"") } });
        PropertiesImpl properties(u"\\Temp\\about.skin", get_screen_metrics());
        ASSERT_TRUE(properties.has_skin());
        try {
            AboutContainer about(properties, u"1.22");
            // Reaching this line means the constructor did not throw, which is right only when the
            // missing node belongs to the row.
            ASSERT_TRUE(in_row);
            // Makes the row directly, so no placing or tick is needed to reach the lookup.
            about.create_row(*about.list(), 0);
            ADD_FAILURE() << "no exception";
        } catch (tolvar::NodeNotFound const& missing) {
            EXPECT_EQ(narrow(missing.child_id), narrow(c.without));
            EXPECT_EQ(narrow(missing.parent_id), narrow(c.parent));
        }
    }
}

TEST_F(AboutContainerTest, ASkinWithoutTheScreensNodesSaysWhich)
{
    // This skin is well formed and loads, so the failure comes from looking up the screen's node
    // and has its own exception type, apart from a child missing inside a node.
    std::ofstream(device.host(u"\\Temp\\empty.skin"), std::ios::binary) << skin_test::test_skin_bytes({ { u"Other", TestNode() } });
    PropertiesImpl properties(u"\\Temp\\empty.skin", get_screen_metrics());
    ASSERT_TRUE(properties.has_skin());
    try {
        AboutContainer about(properties, u"1.22");
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeNotFoundInSkin const& missing) {
        // The row's node is absent too, but the screen's own node is the one that must be
        // reported.
        EXPECT_EQ(narrow(missing.name), "About");
    }
}

} // namespace
