// The controls test program (tests/programs/controls_test_app.cpp) on a fresh phone: its skin
// in \Skins, the program linked as \Windows\controlstest.exe, its lines in a host file; the
// program is closed with WM_CLOSE when the test ends.
#pragma once

#include "support/test_device.h"

#include <regex>
#include <string>
#include <vector>

namespace controls_program {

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

    std::string events;
    bool launched = false;

private:
    std::string m_matched; // the line the last match's groups point into
};

} // namespace controls_program
