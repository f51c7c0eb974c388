// The controls test program (tests/programs/controls_test_app.cpp) on a fresh phone: its skin
// in \Skins, the program linked as \Windows\controlstest.exe, its lines in a host file; the
// program is closed with WM_CLOSE when the test ends.
#pragma once

#include "support/test_device.h"

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace controls_program {

struct Place {
    std::string x;
    std::string y;
};

// What the program told of a menu that came in (controls_menu.h's lines).
struct ShownMenu {
    int count = -1;
    std::map<std::string, Place> rows; // by item name
    std::map<std::string, Place> buttons; // by id
    Place cancel;
};

class ControlsProgramFixture : public test::DeviceTest {
protected:
    ControlsProgramFixture();
    ~ControlsProgramFixture() override;

    int tool(std::vector<std::string> const& args);
    bool wait_for(std::string const& line, int tries = 1000) { return test::wait_for_line(events, line, tries); }
    // The first line from the `from`-th on that matches the pattern, waited for; its groups.
    std::smatch wait_for_match(std::string const& pattern, std::size_t& from);
    // The screen to NAME.png in the phone's folder (and in CONTROLS_TEST_KEEP_SCREENSHOTS).
    void screenshot(std::string const& name);
    void launch();
    static void copy_files(std::string const& from, std::string const& to);

    void tap(Place const& place) { ASSERT_EQ(tool({ "tap", place.x, place.y }), 0); }
    void key(std::string const& name) { ASSERT_EQ(tool({ "key", name }), 0); }
    // The next line after those read so far that matches the pattern, waited for; its groups.
    std::smatch next(std::string const& pattern) { return wait_for_match(pattern, m_read); }
    // The next menu that comes in, with its rows in view.
    ShownMenu next_menu();

    std::string events;
    bool launched = false;
    std::size_t m_read = 0; // lines of events read by next

private:
    std::string m_matched; // the line the last match's groups point into
};

} // namespace controls_program
