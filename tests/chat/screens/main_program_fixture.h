// The installed Parvela.exe on a phone of 480 x 640, driven by the `device` tool's pen and keys
// and checked from outside: the phone's messages, registry, files and windows, the frames it
// presented and the program's log.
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

    // Starts the program (`device launch --wait`) and waits until its start step has run and the
    // chat list rests on the screen.
    void launch();
    // A second start of the program while it runs; the exit code `device launch --wait` printed.
    int start_again();
    // Waits for the end of the program `launch` started; its exit code, -1 when it did not end.
    int wait_for_exit();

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
    // The lines of `device messages --folder FOLDER` (every folder's for an empty one) that hold the text.
    std::vector<std::string> lines_with(std::string const& text, std::string const& folder = "inbox");
    std::vector<std::string> inbox_lines_with(std::string const& text) { return lines_with(text); }
    std::string registry(std::string const& value);
    void screenshot(std::string const& name);
    // How many times so far the chats took new messages from the SMS store (a start's load or a
    // poll), by the chat store's log line.
    int chat_updates() const;
    // Waits until the chats have taken new messages `count` times in all.
    bool wait_for_chat_updates(int count);
    // The program's main window as `device windows` lists it ("DravellClass_Parvela ... visible
    // front active"); empty when it has none.
    std::string main_window_line();
    // Waits until the main window is listed visible, in front and active (or hidden): a window
    // shown again is activated just after it shows.
    bool wait_until_visible(bool visible);
    // Whether the chat list shows a row at index i: its bubble icon is drawn (not the white page).
    bool row_shown(int i);

    std::unique_ptr<ToolProcess> program;
    bool ended = false;
};

} // namespace test
