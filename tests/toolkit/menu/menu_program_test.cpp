// The popup menu end to end: the controls test program (tests/programs/controls_menu.h) on the
// phone's default screen (480 x 640 at 192 dpi: skins doubled) with the default skin's menu,
// opened with the ContextMenu key, driven by `device tap` and `device key`, and photographed.
#include "toolkit/controls/controls_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

using controls_program::Place;
using controls_program::ShownMenu;

class MenuProgramTest : public controls_program::ControlsProgramFixture {
protected:
    MenuProgramTest()
    {
        setenv("CONTROLS_TEST_MENU_SKIN", "\\Skins\\default\\default.skin", 1);
        std::filesystem::create_directories(device.host(u"\\Skins\\default"));
        copy_files(std::string(PARVELA_INSTALL_DIR) + "/skins/bin", device.host(u"\\Skins\\default"));
    }

    // The lines from the from-th up to (not with) the to-th.
    std::vector<std::string> lines_between(std::size_t from, std::size_t to)
    {
        std::ifstream in(events);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        to = std::min(to, lines.size());
        return std::vector<std::string>(lines.begin() + std::ptrdiff_t(std::min(from, to)), lines.begin() + std::ptrdiff_t(to));
    }
};

TEST_F(MenuProgramTest, TheMenuOpensChangesInPlaceOpensASubmenuAndCloses)
{
    launch();
    key("ContextMenu");
    next("menu Main");
    ShownMenu main = next_menu();
    EXPECT_EQ(main.count, 5);
    ASSERT_EQ(main.rows.count("Sound"), 1u);
    ASSERT_EQ(main.buttons.size(), 4u);
    screenshot("menu-1-main");

    // A check mark changes in place: no new menu comes in.
    tap(main.rows["Sound"]);
    next("menu Sound");
    std::size_t const after_sound = m_read;
    tap(main.rows["More"]);
    next("menu More");
    EXPECT_EQ(lines_between(after_sound, m_read), (std::vector<std::string> { "menu More" }))
        << "the Sound choice brought no menu of its own in";
    ShownMenu const more = next_menu();
    EXPECT_EQ(more.count, 3);
    screenshot("menu-2-submenu");

    // The disabled item is not chosen; Backspace cancels.
    std::size_t const before = m_read;
    tap(more.rows.at("Locked"));
    key("Backspace");
    next("menu closed");
    EXPECT_EQ(lines_between(before, m_read), (std::vector<std::string> { "menu cancelled", "menu closed" }));

    // Open again: the tick stayed; cancel closes it.
    key("ContextMenu");
    next("menu Main");
    main = next_menu();
    screenshot("menu-3-checked");
    tap(main.cancel);
    next("menu cancelled");
    next("menu closed");
}

TEST_F(MenuProgramTest, ButtonsTenThousandItemsAndASkinLoadedFromAChoice)
{
    launch();
    struct Case {
        std::string choice; // a row's item or a button
        std::string heard;
    } const cases[] = {
        { "Help", "menu Help" },
        { "Exit", "menu Exit" },
        // The skin is loaded again from the list's own choice: the list and its rows go.
        { "Skin", "menu Skin" },
        { "Long", "menu Long" },
    };
    for (Case const& c : cases) {
        key("ContextMenu");
        next("menu Main");
        ShownMenu main = next_menu();
        bool const button = main.buttons.count(c.choice) > 0;
        tap(button ? main.buttons[c.choice] : main.rows[c.choice]);
        next(c.heard);
        if (c.choice != "Long") {
            next("menu closed");
            continue;
        }
        ShownMenu const long_list = next_menu();
        EXPECT_EQ(long_list.count, 10000);
        EXPECT_GT(long_list.rows.size(), 5u);
        screenshot("menu-4-long");
        tap(long_list.rows.at("Item 3"));
        next("menu Item 3");
        next("menu closed");
    }
}

} // namespace
