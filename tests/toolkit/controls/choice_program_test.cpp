// The skin and language choice end to end: the controls test program (tests/programs/
// controls_choice.h) installed with the build's install folder, started from it, driven by
// `device key` and `device tap`, each screenshot after `device settle`.
#include "toolkit/controls/controls_program.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using controls_program::ShownMenu;

std::string const choice_key = "HKEY_CURRENT_USER\\Software\\Quor\\Parvela";
// The path holds a space, so start() puts it in quotes for the launch command.
std::string const installed = "\\Program Files\\Quor\\Parvela";

// The base constructor has already set up the phone and the events file when this one runs. This
// destructor runs before the base one closes the program, which is harmless to a running program
// as it has its own copy of the environment.
class ChoiceProgramTest : public controls_program::ControlsProgramFixture {
protected:
    ChoiceProgramTest()
    {
        setenv("CONTROLS_TEST_SCREEN", "choice", 1);
        EXPECT_EQ(tool({ "install", "--from", PARVELA_INSTALL_DIR }), 0);
        // create_symlink makes no folders, so the install has to come first.
        std::filesystem::create_symlink(PARVELA_CONTROLS_TEST_APP, device.host(u"\\Program Files\\Quor\\Parvela\\controlstest.exe"));
    }
    ~ChoiceProgramTest() override { unsetenv("CONTROLS_TEST_SCREEN"); }

    // Starts the program from the install folder; it says which files it loaded first.
    void start(std::string const& loaded)
    {
        // Set before the launch, so that the destructor waits for the program's end even when a
        // later step here fails.
        launched = true;
        ASSERT_EQ(tool({ "launch", "\"" + installed + "\\controlstest.exe\"" }), 0);
        // next() moves past the line it matched, so these calls must follow the order in which the
        // program writes its lines.
        next("choice loaded " + loaded);
        next("ready");
    }
    void stop()
    {
        ASSERT_EQ(tool({ "close" }), 0);
        next("quit");
        launched = false;
    }
    void settled_screenshot(std::string const& name)
    {
        EXPECT_EQ(tool({ "settle" }), 0);
        screenshot(name);
    }
    // The exit code is dropped; a registry value that is not there shows as an empty string.
    std::string output(std::vector<std::string> const& args) const
    {
        std::string out;
        test::run_tool(device.root(), args, &out);
        return out;
    }
    ShownMenu open_menu()
    {
        key("ContextMenu");
        next("menu Main");
        return next_menu();
    }
    // Opens the submenu of the main menu's item and chooses the item of it.
    void choose(std::string const& submenu, std::string const& item, std::string const& screenshot_name = "")
    {
        ShownMenu main = open_menu();
        // Checked before the lookup, because operator[] would add an empty place for a missing
        // name and the tap would go out without coordinates.
        ASSERT_EQ(main.rows.count(submenu), 1u) << submenu;
        tap(main.rows[submenu]);
        next("menu " + submenu);
        ShownMenu sub = next_menu();
        ASSERT_EQ(sub.rows.count(item), 1u) << item;
        if (!screenshot_name.empty())
            settled_screenshot(screenshot_name);
        tap(sub.rows[item]);
        next("menu " + item);
    }
};

TEST_F(ChoiceProgramTest, ChoosingRussianRebindsEverythingAndIsRememberedForTheNextStart)
{
    start("%app_path%/skins/bin/default.skin %app_path%/ENGLISH.lng");
    ShownMenu main = open_menu();
    EXPECT_EQ(main.count, 3);
    // Each count is 0 or 1, so a sum of 3 means that all three names are there.
    EXPECT_EQ(main.rows.count("Language") + main.rows.count("Skin") + main.rows.count("About"), 3u);
    tap(main.rows["Language"]);
    next("menu Language");
    ShownMenu languages = next_menu();
    EXPECT_EQ(languages.count, 3);
    ASSERT_EQ(languages.rows.count("Language#russian"), 1u);
    EXPECT_EQ(languages.rows.count("Language#english"), 1u);
    settled_screenshot("choice-1-languages");

    tap(languages.rows["Language#russian"]);
    next("menu Language#russian");
    // The skin's path stays the same and the language file takes the chosen name in lower case.
    next("reloaded %app_path%/skins/bin/default.skin %app_path%/russian.lng");
    next("menu closed");
    // The stored value is the part of the item's name after the '#'.
    EXPECT_EQ(output({ "reg", "get", choice_key, "Language" }), "russian\n");

    open_menu();
    settled_screenshot("choice-2-russian-menu");
    key("Backspace");
    next("menu closed");

    // About, in Russian, with its two links.
    main = open_menu();
    tap(main.rows["About"]);
    next("menu About");
    std::smatch portal = next("about button btn_portal ([0-9]+) ([0-9]+)");
    // The groups point into a string of the fixture that the following next() overwrites, so the
    // coordinates are copied into a Place before it is called.
    controls_program::Place const portal_place { portal.str(1), portal.str(2) };
    std::smatch quor = next("about button quor ([0-9]+) ([0-9]+)");
    controls_program::Place const quor_place { quor.str(1), quor.str(2) };
    std::smatch back = next("about button back ([0-9]+) ([0-9]+)");
    controls_program::Place const back_place { back.str(1), back.str(2) };
    settled_screenshot("choice-3-about-russian");
    tap(portal_place);
    tap(quor_place);
    EXPECT_EQ(tool({ "settle" }), 0);
    // The list keeps the order of the two taps, portal first.
    EXPECT_EQ(output({ "launched" }), "iexplore.exe\thttp://parvela.example/\niexplore.exe\thttp://quor.example/\n");
    tap(back_place);
    next("about closed");
    stop();

    // A second run on the same phone: the file named in the first line can now come from the
    // stored choice, with no menu opened.
    start("%app_path%/skins/bin/default.skin %app_path%/russian.lng");
}

// 0x0419 is the Russian locale, set before the start. The empty registry value shows that a
// language taken from the device is not stored as a choice.
TEST_F(ChoiceProgramTest, TheDevicesLanguageLoadsUnderItsUpperCaseName)
{
    EXPECT_EQ(tool({ "config", "set", "language", "0x0419" }), 0);
    start("%app_path%/skins/bin/default.skin %app_path%/RUSSIAN.lng");
    EXPECT_EQ(output({ "reg", "get", choice_key, "Language" }), "");
}

// Changes the skin alone: the reload names the same language file as the start.
TEST_F(ChoiceProgramTest, TheNightSkinSwitchesTheLook)
{
    start("%app_path%/skins/bin/default.skin %app_path%/ENGLISH.lng");
    choose("Skin", "Skin#night", "choice-4-skins");
    next("reloaded %app_path%/skins/bin/night.skin %app_path%/ENGLISH.lng");
    next("menu closed");
    EXPECT_EQ(output({ "reg", "get", choice_key, "Skin" }), "night\n");
    ShownMenu const main = open_menu();
    settled_screenshot("choice-5-night-menu");
    // The menu is const, so at() is used; it throws when the row is missing.
    tap(main.rows.at("About"));
    // The search runs on to the first matching line and so passes over the lines of the other
    // about buttons.
    next("about button back ([0-9]+) ([0-9]+)");
    settled_screenshot("choice-6-night-about");
}

} // namespace
