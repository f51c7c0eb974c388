// The main screen's menu: what the main and the Options menu offer, and what Alerts, Backup,
// Restore, Help, Templates, About and a language choice do.
#include "screen_fixture.h"

#include <chat/screens/form_templates.h>
#include <chat/screens/message_dialog.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace screen_test {
namespace {

// Checks the main screen's menus by calling on_menu with a menu or item name, as a choice on the
// screen would. The same call either fills in the items of a menu or carries out an action and
// leaves the items empty. Results are then read from the store, the registry, the screen stack or
// files on the test device. Language files, skins and backups decide what is offered, so the
// fixture starts with one language and one selectable skin, and tests add more.
class FormMainMenuTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the paths below are resolved through the device. The
        // directory must exist before the skins are installed, because copy_file does not create
        // it.
        ScreenTest::SetUp();
        std::filesystem::create_directories(app_host(u"skins/bin"));
        install(u"english.lng");
        install(u"skins/bin/default.skin");
        install(u"skins/bin/splash.skin");
    }
    static std::string installed(std::u16string const& file)
    {
        // Each UTF-16 unit is narrowed to one char, so this works for ASCII file names only.
        return std::string(PARVELA_INSTALL_DIR) + "/" + std::string(file.begin(), file.end());
    }
    // The path is expanded as the program sees it, then mapped to the host's file system, where
    // the standard library can reach it.
    std::string app_host(std::u16string const& file) const { return device.host(expand_path(u"%app_path%/" + file)); }
    void install(std::u16string const& file, std::u16string const& as = u"")
    {
        // An empty second name keeps the first. Giving one puts the same file under another name,
        // as when default.skin also becomes night.skin. Overwriting lets a file be installed
        // again.
        std::filesystem::copy_file(installed(file), app_host(as.empty() ? file : as),
            std::filesystem::copy_options::overwrite_existing);
    }
    std::vector<MenuItem> menu(std::u16string const& name)
    {
        std::u16string title;
        std::vector<MenuItem> items;
        // The title is thrown away, and an action that offers nothing gives an empty list.
        main->on_menu(nullptr, name, title, items);
        return items;
    }
    static std::vector<std::u16string> names(std::vector<MenuItem> const& items)
    {
        std::vector<std::u16string> out;
        for (auto const& item : items)
            out.push_back(item.name);
        return out;
    }
    bool on_stack(Element const& screen) const
    {
        // Compares addresses over the whole stack, so a screen counts even when another one covers
        // it.
        for (auto const& entry : app->screens()) {
            if (entry.screen == &screen)
                return true;
        }
        return false;
    }
    std::u16string message_text() const { return main->message_screen()->text()->text(); }
    static DWORD alerts_value()
    {
        // If the read stores nothing, 99 remains, which matches neither 0 nor 1 and fails the
        // comparison.
        DWORD value = 99;
        reg_get_dword(chat_store_settings_key, u"Alerts", value);
        return value;
    }
};

TEST_F(FormMainMenuTest, TheMainMenuOffersItsItemsWithAlertsCheckedWhileOn)
{
    start();
    auto const items = menu(u"MainMenu");
    EXPECT_EQ(names(items), (std::vector<std::u16string> { u"Magic4Buttons", u"Alerts", u"Templates", u"Options", u"Cancel" }));
    EXPECT_EQ(items[0].item_node, u"MenuElement4Buttons");
    for (auto const& item : items)
        EXPECT_EQ(item.text, u"");
    // Alerts twice: the value and the check mark go and come back.
    bool const first = store->alerts();
    EXPECT_EQ(items[1].checked, first);
    // The starting state is not assumed. If alerts begin on, the first pass expects off and 0 in
    // the registry, and the second expects on and 1.
    for (bool expected : { !first, first }) {
        menu(u"Alerts");
        EXPECT_EQ(store->alerts(), expected);
        EXPECT_EQ(alerts_value(), expected ? 1u : 0u);
        EXPECT_EQ(menu(u"MainMenu")[1].checked, expected);
    }
}

TEST_F(FormMainMenuTest, OptionsOfferRestoreLanguageAndSkinOnlyWhenThereIsAChoice)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    struct Case {
        char const* what;
        bool backup;
        bool languages;
        bool skins;
        std::vector<std::u16string> names;
    };
    Case const cases[] = {
        { "nothing to choose", false, false, false, { u"Backup", u"Cancel" } },
        { "a backup", true, false, false, { u"Backup", u"Restore_", u"Cancel" } },
        { "two languages", false, true, false, { u"Backup", u"Language", u"Cancel" } },
        { "two skins", false, false, true, { u"Backup", u"Skin", u"Cancel" } },
        { "everything", true, true, true, { u"Backup", u"Restore_", u"Language", u"Skin", u"Cancel" } },
    };
    // The cases share one store and one program directory, so each first removes what the one
    // before may have left. Removing a file that does not exist is not an error here.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(app_host(u"russian.lng"));
        std::filesystem::remove(app_host(u"skins/bin/night.skin"));
        std::u16string backup = store->find_backup();
        if (!backup.empty())
            std::filesystem::remove(device.host(backup));
        if (c.backup)
            backup = store->export_backup();
        if (c.languages)
            install(u"russian.lng");
        if (c.skins)
            install(u"skins/bin/default.skin", u"skins/bin/night.skin");
        auto const items = menu(u"Options");
        std::vector<std::u16string> found = names(items);
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The item's name carries the backup's path, which the table cannot know beforehand.
            // The full name is checked against the path, then cut to the bare prefix so that it
            // can be compared with the table. Shorter names such as Skin are compared by the
            // characters they have and do not match.
            if (found[i].compare(0, 8, u"Restore_") == 0) {
                EXPECT_EQ(found[i], u"Restore_" + backup);
                EXPECT_EQ(items[i].text, u"Restore");
                found[i] = u"Restore_";
            }
        }
        EXPECT_EQ(found, c.names);
    }
}

TEST_F(FormMainMenuTest, BackupShowsWhereTheMessagesWentOrThatTheyWereNot)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    menu(u"Backup");
    std::u16string const path = store->find_backup();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(on_stack(*main->message_screen()));
    EXPECT_EQ(message_text(), u"Messages saved to\n" + path);
    // Closed so that finding the message screen on the stack below proves the second backup opened
    // it again.
    app->close_screen(*main->message_screen(), false);

    // With the file move failing, the backup must report failure. The failure is cleared straight
    // afterwards so that it does not reach later calls.
    device::fail("MoveFileW", 1, 0);
    menu(u"Backup");
    device::clear_failures();
    EXPECT_TRUE(on_stack(*main->message_screen()));
    EXPECT_EQ(message_text(), u"The messages could not be saved");
}

TEST_F(FormMainMenuTest, RestoreReplacesTheMessagesAndADamagedFileKeepsThem)
{
    deliver(u"+79001112233", u"saved", 1700000000000);
    start();
    // Taken between the two deliveries, so the backup holds one message while the inbox goes on to
    // hold two. A restore must therefore remove the later one, not just add what is missing.
    std::u16string const path = store->export_backup();
    ASSERT_FALSE(path.empty());
    deliver(u"+79004445566", u"after the backup", 1700000100000);
    store->update_chats(true, false);
    ASSERT_EQ(listed("inbox").size(), 2u);

    menu(u"Restore_" + path);
    settle();
    auto inbox = listed("inbox");
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.front().body, u"saved");
    // A successful restore shows no message, and the main screen alone is left on the stack.
    EXPECT_FALSE(on_stack(*main->message_screen()));
    EXPECT_EQ(app->screens().size(), 1u) << "the splash stayed";
    EXPECT_EQ(main->list()->item_count(), int(store->chats().size()));

    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the restore reads it.
    std::ofstream(device.host(path), std::ios::binary | std::ios::trunc) << "<html><body>damaged";
    menu(u"Restore_" + path);
    // Read afresh from the device: the one message must survive a restore that could not be
    // completed.
    inbox = listed("inbox");
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.front().body, u"saved");
    EXPECT_TRUE(on_stack(*main->message_screen()));
    EXPECT_EQ(message_text(), u"The backup could not be restored; your messages are unchanged");
}

TEST_F(FormMainMenuTest, HelpOpensTheLanguagesHelpPage)
{
    std::filesystem::create_directories(app_host(u"help"));
    // The page is copied after its directory is made, and must be in place before the menu asks
    // for it.
    install(u"help/parvela.htm");
    start();
    menu(u"Help");
    EXPECT_NE(device::launched_log().find("parvela.htm"), std::string::npos) << device::launched_log();
}

TEST_F(FormMainMenuTest, TemplatesAndAboutShowTheirScreens)
{
    start();
    menu(u"Templates");
    EXPECT_EQ(app->top_screen(), main->templates_screen());
    EXPECT_FALSE(main->templates_screen()->insert_mode());
    // Closed before the second opening, so that the next check of the top screen shows that
    // show_templates opened it.
    app->close_screen(*main->templates_screen(), false);
    // The menu opens the templates with insert mode off, while this call asks for it on. Both use
    // the same screen, so the mode has to be set at each opening.
    main->show_templates(true);
    EXPECT_EQ(app->top_screen(), main->templates_screen());
    EXPECT_TRUE(main->templates_screen()->insert_mode());
    app->close_screen(*main->templates_screen(), false);
    menu(u"About");
    EXPECT_EQ(app->top_screen(), &main->about_screen());
}

TEST_F(FormMainMenuTest, ALanguageChoiceRebuildsEveryScreenThroughTheReloadPopup)
{
    install(u"russian.lng");
    start();
    auto const offered = names(menu(u"Language"));
    // The item's name joins the menu's name and the language file's name without its extension, so
    // russian.lng gives Language#russian.
    ASSERT_NE(std::find(offered.begin(), offered.end(), u"Language#russian"), offered.end());
    EXPECT_TRUE(menu(u"Language#russian").empty());
    // The choice only puts up the popup. The screens are rebuilt while the program settles, after
    // which the popup must be gone.
    EXPECT_TRUE(on_stack(main->reload_popup()));
    settle();
    EXPECT_FALSE(on_stack(main->reload_popup()));
    // Addresses of the new screens may be those of the old ones: their texts tell.
    EXPECT_EQ(main->new_button()->text(), u"Новое");
    EXPECT_EQ(main->templates_screen()->templates().back(), u"Хорошо");
    EXPECT_EQ(properties->translate(u"Templates"), u"Шаблоны");
}

} // namespace
} // namespace screen_test
