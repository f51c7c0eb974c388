/*
 * Drives a separate program and follows it through a text file that it writes line by line. The
 * constructor prepares the phone and the environment that the program inherits, so both are in
 * place before a launch. Input goes out through the device tool, and the answers are found by
 * wait_for_match, which polls the file and moves a read position forward; next_menu builds a whole
 * menu from such lines. The destructor asks the program to close and waits for it before the
 * phone's folder goes away.
 */
#include "controls_program.h"

#include <device/window.h>
#include <device/window_control.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace controls_program {

ControlsProgramFixture::ControlsProgramFixture()
{
    events = device.root() + "/events.txt";
    setenv("CONTROLS_TEST_EVENTS", events.c_str(), 1);
    setenv("CONTROLS_TEST_SKIN", "\\Skins\\controls_skin.skin", 1);
    std::filesystem::create_directories(device.host(u"\\Windows"));
    std::filesystem::create_directories(device.host(u"\\Skins"));
    copy_files(PARVELA_CONTROLS_SKIN_DIR, device.host(u"\\Skins"));
    std::filesystem::create_symlink(PARVELA_CONTROLS_TEST_APP, device.host(u"\\Windows\\controlstest.exe"));
}

ControlsProgramFixture::~ControlsProgramFixture()
{
    if (HWND window = FindWindowW(u"DravellClass_ControlsTest", nullptr))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // Without a launch no "quit" line would come and the wait would run through all its tries.
    if (launched)
        wait_for("quit");
    // The last two are not set by the constructor; they are cleared as well so that a test which
    // sets them does not affect the next one.
    for (char const* name : { "CONTROLS_TEST_EVENTS", "CONTROLS_TEST_SKIN", "CONTROLS_TEST_CHOOSE", "CONTROLS_TEST_MENU_SKIN" })
        unsetenv(name);
}

void ControlsProgramFixture::copy_files(std::string const& from, std::string const& to)
{
    // Subfolders are skipped, and copy_file throws when the target already exists.
    for (auto const& entry : std::filesystem::directory_iterator(from)) {
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string());
    }
}

int ControlsProgramFixture::tool(std::vector<std::string> const& args)
{
    std::string out;
    return test::run_tool(device.root(), args, &out);
}

std::smatch ControlsProgramFixture::wait_for_match(std::string const& pattern, std::size_t& from)
{
    std::regex const wanted(pattern);
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(events);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        for (std::size_t k = from; k < lines.size(); ++k) {
            // An smatch holds iterators into the string it searched, so the line is kept in a
            // member; the groups hold until the next call.
            m_matched = lines[k];
            std::smatch match;
            if (std::regex_match(m_matched, match, wanted)) {
                from = k + 1;
                return match;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no line " << pattern;
    return {};
}

ShownMenu ControlsProgramFixture::next_menu()
{
    ShownMenu menu;
    std::smatch const settled = next("menu settled ([0-9]+)");
    menu.count = settled.empty() ? -1 : std::stoi(settled.str(1));
    for (;;) {
        // "menu row 0 Language 10 20" gives "row 0", "Language", "10" and "20". The name is
        // matched lazily and may be empty, as for a cancel line.
        std::smatch const line = next("menu (row [0-9]+|button|cancel) ?(.*?) ?(-?[0-9]+) (-?[0-9]+)");
        if (line.empty())
            return menu;
        Place const place { line.str(3), line.str(4) };
        std::string const kind = line.str(1);
        // The cancel line ends the menu, so rows and buttons have to be written before it.
        if (kind == "cancel") {
            menu.cancel = place;
            return menu;
        }
        (kind == "button" ? menu.buttons : menu.rows)[line.str(2)] = place;
    }
}

void ControlsProgramFixture::screenshot(std::string const& name)
{
    std::string const path = device.root() + "/" + name + ".png";
    EXPECT_EQ(tool({ "screenshot", path }), 0);
    if (char const* keep = std::getenv("CONTROLS_TEST_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png", std::filesystem::copy_options::overwrite_existing);
}

void ControlsProgramFixture::launch()
{
    launched = true;
    ASSERT_EQ(tool({ "launch", "\\Windows\\controlstest.exe" }), 0);
    // wait_for leaves the read position alone, so next() can still match "ready" afterwards.
    ASSERT_TRUE(wait_for("ready"));
}

} // namespace controls_program
