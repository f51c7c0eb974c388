// The popup menu end to end: the controls test program (tests/programs/controls_menu.h) on the
// phone's default screen (480 x 640 at 192 dpi: skins doubled) with the default skin's menu,
// opened with the ContextMenu key, driven by `device tap` and `device key`, and photographed.
#include "toolkit/controls/controls_program.h"

#include <device/window_control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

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

    // The phone's screen (read from this process: it is the phone's) once the rows' last animations
    // have ended: a newer frame shows the same pixels, or no newer frame comes for half a second
    // (the program presents only what changes).
    static device::ScreenFrame still_frame()
    {
        device::ScreenFrame last = device::last_presented_frame();
        int quiet = 0;
        for (int i = 0; i < 3000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device::ScreenFrame next = device::last_presented_frame();
            if (next.serial == last.serial) {
                if (++quiet == 50 && !last.pixels.empty())
                    return last;
                continue;
            }
            quiet = 0;
            if (next.pixels == last.pixels)
                return next;
            last = std::move(next);
        }
        ADD_FAILURE() << "the screen never came to rest";
        return last;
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

TEST_F(MenuProgramTest, DownGlidesTheBarOverTheMenusRowsAndEnterChoosesItsRow)
{
    launch();
    key("ContextMenu");
    next("menu Main");
    ShownMenu main = next_menu();
    auto const before = still_frame();
    screenshot("menu-5-no-bar");
    // The four-button row is no target: the bar starts on "Sound" (1) and glides to "More" (2).
    key("Down");
    next("menu highlight 2");
    auto const after = still_frame();
    screenshot("menu-6-bar");
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    // Pixels that changed along the middle part of a row's middle line: the bar's, blended over
    // the row (the screen behind the panel may still be darkening).
    int const half = after.width / 4;
    auto changed = [&](std::string const& row) {
        int const middle = std::stoi(main.rows.at(row).x), y = std::stoi(main.rows.at(row).y);
        int count = 0;
        for (int x = std::max(middle - half, 0); x < std::min(middle + half, after.width); ++x) {
            std::size_t const at = std::size_t(y) * std::size_t(after.width) + std::size_t(x);
            count += before.pixels[at] != after.pixels[at];
        }
        return count;
    };
    EXPECT_EQ(changed("More"), 2 * half) << "the bar lies across the row";
    EXPECT_EQ(changed("Sound"), 0);
    EXPECT_EQ(changed("Long"), 0);
    key("Enter");
    next("menu More");
    EXPECT_EQ(next_menu().count, 3);
}

} // namespace
