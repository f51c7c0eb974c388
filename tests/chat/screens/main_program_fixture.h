// The main screen's program on an installed phone of 480 x 640, driven by the `device` tool's pen
// and keys and checked by the phone's messages, registry, files and presented frames.
#pragma once

#include "support/test_device.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

class MainProgramTest : public DeviceTest {
protected:
    // The rows of the default skin at 480 x 640: 92 pixels high under the 48-pixel title bar.
    static constexpr int first_row_y = 94;
    static constexpr int row_height = 92;
    static int row_y(int i) { return first_row_y + row_height * i; }

    MainProgramTest();
    ~MainProgramTest() override;

    // Starts the program under test on the phone and waits until it is ready and at rest.
    void launch();
    // A second start of the program while it runs; its exit code.
    int start_again();

    int tool(std::vector<std::string> const& args, std::string* out = nullptr);
    std::string tool_out(std::vector<std::string> const& args);
    void settle();
    void tap(int x, int y);
    // Into the native edit box that has the focus; then the input panel goes down.
    void type(std::string const& text);
    // A tap while an edit box has the focus (or gives it the focus): the screen never rests then.
    void tap_edit(int x, int y);
    void lower_input_panel();
    // Waits until `count` messages of any folder hold the text.
    bool wait_for_lines(std::string const& text, std::size_t count, int tries = 500);
    // Waits until the program's focus window (a native edit box) holds the text.
    bool wait_for_focus_text(std::string const& text);
    // The lines of `device messages --folder FOLDER` (every folder's for an empty one) that hold the text.
    std::vector<std::string> lines_with(std::string const& text, std::string const& folder = "inbox");
    std::vector<std::string> inbox_lines_with(std::string const& text) { return lines_with(text); }
    std::string registry(std::string const& value);
    void screenshot(std::string const& name);
    // How many of the program's event lines read `line` so far.
    int event_count(std::string const& line) const;
    // Waits until `line` has come `count` times in all.
    bool wait_for_event(std::string const& line, int count);
    // Whether the chat list shows a row at index i: its bubble icon is drawn (not the white page).
    bool row_shown(int i);

    std::string events;
    std::unique_ptr<ToolProcess> host;
};

} // namespace test
