// The popup menu on the application's stack: opening, submenus, refreshing in place, disabled
// items, empty lists, Backspace and cancel, the four-button row, a choice that loads another skin
// (deleting the list and the row it came from), and a list of 10,000 items.
#include "menu_fixture.h"

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/menu/menu_item_element.h>
#include <toolkit/shell/key_codes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace menu_test {
namespace {

std::string narrow(std::u16string const& text) { return std::string(text.begin(), text.end()); }

bool animating(Element const& element)
{
    return element.visibility_animation() && element.visibility_animation()->direction() != 0;
}

TEST_F(MenuTest, OpensAsAPopupWithTheListenersItemsAndTheLanguagesTexts)
{
    set_language("Main=Main menu\nSound=Sound on\n");
    std::vector<MenuItem> main = items_named({ u"Sound", u"More" });
    main[1].text = u"More...";
    listener.menus[u"Main"] = main;
    make_menu().show_menu(u"Main", u"", true);

    ASSERT_EQ(listener.asked.size(), 1u);
    EXPECT_EQ(listener.asked[0].menu, &listener) << "the owner comes back as the menu";
    EXPECT_EQ(listener.asked[0].name, u"Main");
    EXPECT_EQ(listener.asked[0].title, u"Main menu") << "an empty title is the language text of the name";
    ASSERT_EQ(app->screens().size(), 2u);
    EXPECT_EQ(app->top_screen(), menu.get());
    EXPECT_TRUE(app->screens().back().popup);
    EXPECT_TRUE(animating(*menu->panel())) << "the panel comes in through its animation";
    settle();
    EXPECT_EQ(menu->caption()->text(), u"Main menu");
    EXPECT_EQ(menu->vlist()->item_count(), 2);
    EXPECT_EQ(text_of(0), u"Sound on") << "an empty text is the language text of the name";
    EXPECT_EQ(text_of(1), u"More...");

    // Opening it again while it is shown only refreshes it: the screen is on the stack once.
    ListRow const* first = row_of(0);
    menu->show_menu(u"Main", u"Again", true);
    EXPECT_TRUE(on_stack());
    EXPECT_EQ(app->screens().size(), 2u);
    EXPECT_EQ(row_of(0), first);
    EXPECT_FALSE(animating(*menu->panel()));
    EXPECT_EQ(menu->caption()->text(), u"Again");
}

TEST_F(MenuTest, AChosenSubmenuReplacesTheListAndACommandClosesTheMenu)
{
    std::vector<MenuItem> main = items_named({ u"Sound", u"More", u"Quit" });
    main[1].text = u"More...";
    listener.menus[u"Main"] = main;
    listener.menus[u"More"] = items_named({ u"A", u"B" });
    make_menu().show_menu(u"Main", u"", true);
    settle();

    tap_item(1);
    ASSERT_EQ(listener.asked.size(), 2u);
    EXPECT_EQ(listener.asked[1].name, u"More");
    EXPECT_EQ(listener.asked[1].title, u"More...") << "the item's text is the submenu's title";
    EXPECT_TRUE(on_stack());
    EXPECT_EQ(app->screens().size(), 2u);
    EXPECT_TRUE(animating(*menu->panel())) << "each submenu animates in";
    settle();
    EXPECT_EQ(menu->caption()->text(), u"More...");
    EXPECT_EQ(menu->vlist()->item_count(), 2);
    EXPECT_EQ(text_of(0), u"A");
    EXPECT_EQ(text_of(1), u"B");
    EXPECT_EQ(row_of(2), nullptr);

    tap_item(1);
    EXPECT_EQ(listener.asked.back().name, u"B");
    EXPECT_FALSE(on_stack()) << "a command leaves the items empty: the menu closes";
    EXPECT_EQ(app->top_screen(), base.get());
    EXPECT_TRUE(menu->items().empty());
}

TEST_F(MenuTest, TheSameNamesRebindTheRowsInPlace)
{
    bool sound = false;
    listener.on_asked = [&](std::u16string const& name, std::u16string&, std::vector<MenuItem>& items) {
        if (name == u"Sound")
            sound = !sound;
        if (name == u"Options" || name == u"Sound") {
            items = items_named({ u"Sound", u"Vibrate" });
            items[0].checked = sound;
            items[1].separator = true;
        }
    };
    make_menu().show_menu(u"Options", u"", true);
    settle();
    ListRow* const row = row_of(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->find_child(u"checked")->visible());
    EXPECT_FALSE(row->find_child(u"separator")->visible());
    EXPECT_TRUE(row_of(1)->find_child(u"separator")->visible());

    for (bool const expected : { true, false }) {
        tap_item(0);
        EXPECT_EQ(row_of(0), row) << "the same row object, rebound";
        EXPECT_EQ(row_of(0)->find_child(u"checked")->visible(), expected);
        EXPECT_FALSE(animating(*menu->panel())) << "no new animation for a refresh";
        EXPECT_TRUE(on_stack());
        app->tick(0.05);
    }
}

TEST_F(MenuTest, ADisabledItemUsesItsDisabledNodeAndCannotBeChosen)
{
    std::vector<MenuItem> items = items_named({ u"Off", u"On" });
    items[0].enabled = false;
    listener.menus[u"Main"] = items;
    make_menu().show_menu(u"Main", u"", true);
    settle();
    EXPECT_NE(row_of(0)->find_child(u"greyed"), nullptr) << "the node ItemDisabled";
    EXPECT_NE(row_of(1)->find_child(u"plain"), nullptr);
    tap_item(0);
    EXPECT_EQ(listener.asked.size(), 1u) << "the listener is not asked";
    EXPECT_TRUE(on_stack());

    // An item's own node, disabled: the skin has no "RedDisabled".
    items[0].item_node = u"Red";
    listener.menus[u"Red"] = items;
    try {
        menu->show_menu(u"Red", u"", true);
        settle();
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeNotFoundInSkin const& e) {
        EXPECT_EQ(e.name, u"RedDisabled");
    }
}

TEST_F(MenuTest, AnEmptyListShowsNothingAndClosesAShownMenu)
{
    make_menu().show_menu(u"Nothing", u"", true);
    EXPECT_EQ(listener.asked.size(), 1u);
    EXPECT_FALSE(on_stack());
    EXPECT_EQ(app->screens().size(), 1u);

    listener.menus[u"Main"] = items_named({ u"One" });
    menu->show_menu(u"Main", u"", true);
    settle();
    ASSERT_TRUE(on_stack());
    menu->show_menu(u"Nothing", u"", true);
    EXPECT_FALSE(on_stack()) << "open on a shown menu counts as a choice inside it";
    EXPECT_EQ(app->top_screen(), base.get());
}

TEST_F(MenuTest, BackspaceAndCancelReportAnEmptyNameThenClose)
{
    listener.menus[u"Main"] = items_named({ u"One", u"Two" });
    make_menu();
    struct Case {
        char const* what;
        std::function<void()> act;
    } const cases[] = {
        { "Backspace", [&] { EXPECT_EQ(app->dispatch_key(KeyEvent { key_backspace, true, true }), 1); } },
        { "cancel", [&] {
             ButtonElement const& cancel = *menu->cancel();
             tap(cancel.x() + cancel.width() / 2, cancel.y() + cancel.height() / 2);
         } },
    };
    for (Case const& c : cases) {
        listener.asked.clear();
        menu->show_menu(u"Main", u"", true);
        settle();
        // A Backspace release alone goes to the children, closing nothing.
        app->dispatch_key(KeyEvent { key_backspace, false, true });
        ASSERT_TRUE(on_stack()) << c.what;
        c.act();
        ASSERT_EQ(listener.asked.size(), 2u) << c.what;
        EXPECT_EQ(listener.asked[1].name, u"") << c.what;
        EXPECT_EQ(listener.asked[1].title, u"") << c.what;
        EXPECT_FALSE(on_stack()) << c.what;
        EXPECT_EQ(app->top_screen(), base.get()) << c.what;
    }
}

TEST_F(MenuTest, TheFourButtonRowKeepsItsTextsAndSendsTheButtonsIds)
{
    set_language("Help=Help me\n");
    std::vector<MenuItem> items = items_named({ std::u16string(menu_item_four_buttons), u"Sound" });
    items[0].item_node = u"Four";
    listener.menus[u"Main"] = items;
    make_menu().show_menu(u"Main", u"", true);
    settle();
    auto* row = static_cast<MenuItemElement*>(row_of(0));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->shown()) << "left out of the highlight";
    EXPECT_TRUE(row_of(1)->shown());
    ASSERT_NE(row->help_button(), nullptr);
    EXPECT_EQ(find_child_as<TextElement>(*row->help_button(), u"#text")->text(), u"Help me");
    EXPECT_EQ(find_child_as<TextElement>(*row->exit_button(), u"#text")->text(), u"Exit");
    int own = 0;
    for (std::size_t i = 0; i < row->child_count(); ++i) {
        if (auto const* text = dynamic_cast<TextElement const*>(row->child(i)))
            own += text->text() == u"Own";
    }
    EXPECT_EQ(own, 1) << "the row's own text is left as the skin has it";

    ButtonElement const& help = *row->help_button();
    tap(help.x() + menu->vlist()->x() + 5, menu->vlist()->y() + int(menu->vlist()->scroll_position()) + 5);
    ASSERT_EQ(listener.asked.size(), 2u);
    EXPECT_EQ(listener.asked[1].name, u"Help");
    EXPECT_EQ(listener.asked[1].title, u"Help me") << "the button's text is the title";
    EXPECT_FALSE(on_stack());
}

TEST_F(MenuTest, AChoiceThatLoadsAnotherSkinDeletesTheListUnderItself)
{
    load_skin(u"\\Skins\\other.skin", true);
    std::vector<MenuItem> items = items_named({ std::u16string(menu_item_four_buttons), u"Skin" });
    items[0].item_node = u"Four";
    listener.menus[u"Main"] = items;
    int reloads = 0;
    listener.on_asked = [&](std::u16string const& name, std::u16string&, std::vector<MenuItem>&) {
        if (name != u"Skin" && name != u"Exit")
            return;
        ScreenMetrics metrics;
        metrics.dpi = 96;
        ASSERT_TRUE(Properties::load_skin(*skin, reloads % 2 ? u"\\Skins\\menu.skin" : u"\\Skins\\other.skin", metrics));
        skin->send_reload_skin();
        ++reloads;
    };
    make_menu();
    struct Case {
        char const* what;
        std::function<void()> choose;
    } const cases[] = {
        { "a row", [&] { tap_item(1); } },
        { "a row's button", [&] {
             ButtonElement const& exit = *static_cast<MenuItemElement*>(row_of(0))->exit_button();
             tap(exit.x() + menu->vlist()->x() + 5, menu->vlist()->y() + int(menu->vlist()->scroll_position()) + 5);
         } },
    };
    for (Case const& c : cases) {
        menu->show_menu(u"Main", u"", true);
        settle();
        int const border = menu->vlist()->scroll_border_min();
        c.choose();
        EXPECT_EQ(reloads, &c - cases + 1) << c.what;
        EXPECT_FALSE(on_stack()) << c.what;
        ASSERT_NE(menu->vlist(), nullptr) << c.what;
        EXPECT_NE(menu->vlist()->scroll_border_min(), border) << c.what << ": bound to the new skin";
        app->tick(0.05);
    }

    // Reloaded while shown, the menu keeps its items.
    menu->show_menu(u"Main", u"", true);
    settle();
    skin->send_reload_skin();
    settle();
    EXPECT_TRUE(on_stack());
    EXPECT_EQ(menu->vlist()->item_count(), 2);
    EXPECT_EQ(text_of(1), u"Skin");
}

TEST_F(MenuTest, TenThousandItemsRealiseOnlyWhatTheViewShows)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < 10000; ++i) {
        std::string const name = "Item" + std::to_string(i);
        items.emplace_back(std::u16string(name.begin(), name.end()), u"");
    }
    listener.menus[u"Long"] = items;
    make_menu().show_menu(u"Long", u"", true);
    settle();
    EXPECT_EQ(menu->vlist()->item_count(), 10000);
    std::size_t const visible = std::size_t(menu->vlist()->height() / row_height) + 2;
    EXPECT_LE(menu->vlist()->rows().size(), visible);

    menu->vlist()->scroll_to_item(9999);
    app->tick(0.05);
    ASSERT_NE(row_of(9999), nullptr);
    EXPECT_EQ(text_of(9999), u"Item9999");
    EXPECT_LE(menu->vlist()->rows().size(), visible);
    tap_item(9999);
    EXPECT_EQ(narrow(listener.asked.back().name), "Item9999");
    EXPECT_FALSE(on_stack());
}

TEST_F(MenuTest, AMenuNodeWithoutItsPanelOrListIsRefused)
{
    using skin_test::TestNode;
    struct Case {
        TestNode node;
        std::u16string missing;
    } const cases[] = {
        { TestNode(u"node", u"menu").child(TestNode(u"vlist", u"vlist")), u"panel" },
        { TestNode(u"node", u"menu").child(TestNode(u"node", u"panel").child(TestNode(u"node", u"vlist"))), u"vlist" },
    };
    for (Case const& c : cases) {
        std::ofstream(device.host(u"\\Skins\\broken.skin"), std::ios::binary) << skin_test::test_skin_bytes({ { u"Menu", c.node } });
        ScreenMetrics metrics;
        metrics.dpi = 96;
        PropertiesImpl broken(u"\\Skins\\broken.skin", metrics);
        ASSERT_TRUE(broken.has_skin());
        try {
            FormPopupMenu refused(&listener, broken, &listener, u"Menu", u"Item");
            ADD_FAILURE() << "no exception";
        } catch (tolvar::NodeNotFound const& e) {
            EXPECT_EQ(e.parent_id, u"menu");
            EXPECT_EQ(e.child_id, c.missing);
        }
        EXPECT_TRUE(broken.skin_listeners().empty()) << "a refused menu leaves the listener list";
    }
}

TEST_F(MenuTest, TheDefaultSkinHoldsEveryRowTheMenuBinds)
{
    std::string const folder = device.host(u"\\Skins\\default");
    std::filesystem::create_directories(folder);
    for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
    ScreenMetrics metrics;
    metrics.dpi = 96;
    skin = std::make_unique<PropertiesImpl>(u"\\Skins\\default\\default.skin", metrics);
    ASSERT_TRUE(skin->has_skin());
    std::vector<MenuItem> items = items_named({ std::u16string(menu_item_four_buttons), u"Plain", u"Off", u"Red", u"RedOff" });
    items[0].item_node = u"MenuElement4Buttons";
    items[2].enabled = false;
    items[3].item_node = u"MenuElementRed";
    items[4].item_node = u"MenuElementRed";
    items[4].enabled = false;
    listener.menus[u"Main"] = items;
    menu = std::make_unique<FormPopupMenu>(&listener, *skin, &listener, u"Menu", u"MenuElement");
    menu->show_menu(u"Main", u"", true);
    settle();
    ASSERT_NE(menu->cancel(), nullptr);
    ASSERT_NE(menu->caption(), nullptr);
    EXPECT_EQ(menu->caption()->text(), u"Main");
    auto const* four = static_cast<MenuItemElement const*>(row_of(0));
    ASSERT_NE(four, nullptr);
    EXPECT_FALSE(four->shown());
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(text_of(i), items[std::size_t(i)].name) << i;
}

} // namespace
} // namespace menu_test
