// The native edit box end to end: the controls test program's edit screen (tests/programs/
// controls_edit.h) on the phone's default screen, a label edit with "capitalize" at its foot,
// driven by `device tap`, `device type`, `device key` and `device sip`, and photographed.
#include "toolkit/controls/controls_program.h"

#include <device/aygshell.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(Rect const& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    std::string text() const
    {
        return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " + std::to_string(bottom);
    }
};

struct Focus {
    std::string class_name;
    Rect rect;
    std::string text;
};

class EditProgramTest : public controls_program::ControlsProgramFixture {
protected:
    EditProgramTest() { setenv("CONTROLS_TEST_SCREEN", "edit", 1); }
    ~EditProgramTest() override { unsetenv("CONTROLS_TEST_SCREEN"); }

    std::smatch next(std::string const& pattern) { return wait_for_match(pattern, m_read); }
    // Waits for the line without moving on: lines of one frame come in either order.
    void seen(std::string const& pattern)
    {
        std::size_t from = m_read;
        wait_for_match(pattern, from);
    }
    // The field's rectangle the program tells next.
    Rect next_field()
    {
        std::smatch const m = next("field (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)");
        if (m.empty())
            return {};
        return { std::stoi(m.str(1)), std::stoi(m.str(2)), std::stoi(m.str(3)), std::stoi(m.str(4)) };
    }
    void run(std::vector<std::string> const& args)
    {
        std::string out;
        ASSERT_EQ(test::run_tool(device.root(), args, &out), 0) << args[0] << ": " << out;
    }
    void tap(int x, int y) { run({ "tap", std::to_string(x), std::to_string(y) }); }
    void tap(Rect const& r) { tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    Focus focus()
    {
        std::string out;
        EXPECT_EQ(test::run_tool(device.root(), { "focus" }, &out), 0) << out;
        return focus_of(out);
    }
    static Focus focus_of(std::string const& out)
    {
        Focus f;
        std::smatch m;
        if (std::regex_search(out, m, std::regex("class (\\S+)")))
            f.class_name = m.str(1);
        if (std::regex_search(out, m, std::regex("rect (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)")))
            f.rect = { std::stoi(m.str(1)), std::stoi(m.str(2)), std::stoi(m.str(3)), std::stoi(m.str(4)) };
        if (std::regex_search(out, m, std::regex("text ([^\\n]*)")))
            f.text = m.str(1);
        return f;
    }

    // The focus once the box lies at `where`, or as it is after 5 s: the program tells an edit's
    // place when it paints, and moves the box there after that.
    // Quietly until then: while a box is replaced, nothing has the focus.
    Focus focus_at(Rect const& where)
    {
        for (int i = 0; i < 500; ++i) {
            std::string out;
            if (test::run_tool(device.root(), { "focus" }, &out) == 0 && focus_of(out).rect == where)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return focus();
    }

    // The next rectangle the program tells for the edit NAME ("field" or "note").
    Rect next_place(std::string const& name)
    {
        std::smatch const m = next(name + " (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)");
        if (m.empty())
            return {};
        return { std::stoi(m.str(1)), std::stoi(m.str(2)), std::stoi(m.str(3)), std::stoi(m.str(4)) };
    }
    // Reads the field's places until it lies at `where`.
    void field_comes_to(Rect const& where)
    {
        for (int i = 0; i < 20; ++i) {
            Rect const told = next_field();
            if (told == where || told == Rect {})
                return;
        }
        ADD_FAILURE() << "the field never came to " << where.text();
    }
    // Whether the phone's input panel comes up (or down), read from this process: the panel is
    // the phone's.
    static bool panel_comes(bool up)
    {
        for (int i = 0; i < 1000; ++i) {
            SIPINFO info {};
            info.cbSize = sizeof info;
            if (SHSipInfo(SPI_GETSIPINFO, 0, &info, 0) && ((info.fdwFlags & SIPF_ON) != 0) == up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string sip_preference()
    {
        std::string out;
        EXPECT_EQ(test::run_tool(device.root(), { "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor", "SIPPreference" }, &out), 0);
        return out;
    }

    std::size_t m_read = 0;
};

TEST_F(EditProgramTest, ATapOpensTheBoxOverTheFieldAndTypingCapitalisesSentences)
{
    launch();
    Rect const field = next_field();
    next("frames direct");
    next("hint shown");
    tap(field);
    seen("frames gdi"); // the box is up: frames come through WM_PAINT
    // The shell's "SIPPREF" raises the panel for the box: the field moves above it, the box with it.
    Rect const above = next_field();
    EXPECT_LT(above.bottom, field.top);
    Focus const opened = focus_at(above);
    EXPECT_EQ(opened.class_name, "Edit");
    EXPECT_EQ(opened.rect, above) << opened.rect.text() << " against " << above.text();

    // One text, typed on: each step's characters go in one by one, as the input panel sends them.
    struct Case {
        std::vector<std::vector<std::string>> steps;
        std::string text; // the field's text after them
    } const cases[] = {
        { { { "type", "hello. world" } }, "Hello. World" },
        { { { "type", ". what? yes! no" } }, "Hello. World. What? Yes! No" },
        // A space after no sentence mark, and a full stop without the space: lower case stays.
        { { { "type", " ok.then" } }, "Hello. World. What? Yes! No ok.then" },
        // The caret moved back into the text: the space opens no sentence there.
        { { { "type", ".q" }, { "key", "Left" }, { "type", " " } }, "Hello. World. What? Yes! No ok.then. q" },
    };
    for (Case const& c : cases) {
        for (auto const& step : c.steps)
            run(step);
        next("text " + std::regex_replace(c.text, std::regex("[.?]"), "\\$&"));
        EXPECT_EQ(focus().text, c.text);
    }
    std::size_t from_start = 0;
    EXPECT_FALSE(wait_for_match("hint hidden", from_start).empty()); // at the first character
    screenshot("edit-1-typed");
}

TEST_F(EditProgramTest, TheBoxFollowsTheInputPanel)
{
    launch();
    Rect const field = next_field();
    tap(field);
    seen("frames gdi");
    Rect const above = next_field(); // raised for the box
    EXPECT_LT(above.bottom, field.top);

    run({ "sip", "down" });
    Rect const below = next_field();
    EXPECT_GT(below.top, above.top);
    EXPECT_EQ(focus_at(below).rect, below) << "the box went down with the field";
    run({ "sip", "up" });
    EXPECT_EQ(next_field(), above);
    EXPECT_EQ(focus_at(above).rect, above) << "the box lies above the panel";
    EXPECT_EQ(above.right - above.left, field.right - field.left);
    run({ "type", "up" });
    next("text Up");
    screenshot("edit-2-panel-up");
}

TEST_F(EditProgramTest, ATapOutsideTheBoxClosesItAndTheNextOpenRaisesThePanelAgain)
{
    launch();
    Rect const field = next_field();
    seen("frames direct");
    tap(field);
    seen("frames gdi");
    Rect const above = next_field();
    ASSERT_EQ(focus().class_name, "Edit");
    // The box has painted: a tap outside it still reaches the screen, which closes the box.
    tap(40, 40); // the title bar
    next("edit closed");
    field_comes_to(field); // the direct display's whole screen again
    seen("frames direct");
    EXPECT_NE(focus().class_name, "Edit");
    EXPECT_EQ(sip_preference(), "1\n") << "closed with the panel up";
    EXPECT_TRUE(panel_comes(false)) << "the panel goes down after the close";
    screenshot("edit-3-closed");

    // Opened again, the box brings the panel up; closed with the panel down, that is kept.
    tap(field);
    seen("frames gdi");
    EXPECT_TRUE(panel_comes(true));
    field_comes_to(above);
    EXPECT_EQ(focus_at(above).rect, above);
    run({ "sip", "down" });
    EXPECT_GT(next_field().top, above.top);
    tap(40, 40);
    next("edit closed");
    EXPECT_EQ(sip_preference(), "0\n");
}

TEST_F(EditProgramTest, TheClearButtonEmptiesTheFieldAndTheBoxAndShowsTheHint)
{
    launch();
    Rect const field = next_field();
    next("hint shown");
    tap(field);
    seen("frames gdi");
    run({ "type", "abc" });
    next("text Abc");
    std::size_t from_start = 0;
    EXPECT_FALSE(wait_for_match("hint hidden", from_start).empty());
    from_start = 0;
    std::smatch const clear = wait_for_match("clear (-?[0-9]+) (-?[0-9]+)", from_start);
    ASSERT_FALSE(clear.empty());
    std::string const x = clear.str(1), y = clear.str(2);
    screenshot("edit-4-before-clear");
    run({ "tap", x, y });
    next("text ");
    next("hint shown");
    Focus const after = focus();
    EXPECT_EQ(after.class_name, "Edit") << "the box stays open";
    EXPECT_EQ(after.text, "");
    run({ "type", "d" });
    next("text D"); // an empty field opens a sentence again
    next("clear " + x + " " + y); // shown again
    screenshot("edit-5-cleared");
}

TEST_F(EditProgramTest, AMultiLineEditTakesLineFeedsAsLineEndsAndGivesThemBackBare)
{
    launch();
    Rect const field = next_field();
    Rect const note = next_place("note");
    std::size_t from_start = 0;
    EXPECT_FALSE(wait_for_match("note first\\\\nsecond", from_start).empty()) << "the text it starts with";
    tap(field);
    seen("frames gdi");
    // A tap on the other edit moves the box over it.
    tap(note);
    Focus const opened = focus_at(note);
    EXPECT_EQ(opened.rect, note) << opened.rect.text() << " against " << note.text();
    EXPECT_EQ(opened.text, "first\\r\\nsecond");
    run({ "type", "!" });
    next("note first\\\\nsecond!");
    run({ "key", "Enter" });
    next("note first\\\\nsecond!\\\\n");
    run({ "type", "third" });
    next("note first\\\\nsecond!\\\\nthird");
    EXPECT_EQ(focus().text, "first\\r\\nsecond!\\r\\nthird");
    screenshot("edit-6-lines");
}

TEST_F(EditProgramTest, ASkinReloadWhileTheBoxIsUpClosesItAndTheNewFieldTakesTyping)
{
    launch();
    Rect const field = next_field();
    tap(field);
    seen("frames gdi");
    run({ "type", "abc" });
    next("text Abc");
    // The left soft key loads the skin again: the focused edit goes with the old screen.
    run({ "key", "SOFT_LEFT" });
    next("skin reloaded");
    seen("frames direct");
    EXPECT_NE(focus().class_name, "Edit");
    run({ "type", "x" }); // no box: nothing is typed anywhere
    run({ "sip", "down" });
    field_comes_to(field);
    tap(field);
    seen("frames gdi");
    EXPECT_EQ(focus().class_name, "Edit");
    EXPECT_EQ(focus().text, "Abc") << "the new field kept the text";
    run({ "type", "yz" });
    next("text Abcy");
    next("text Abcyz");
    screenshot("edit-7-reloaded");
    // Closed with the box up: a sanitizer's finding would end the program with another code.
    std::string out;
    ASSERT_EQ(test::run_tool(device.root(), { "close" }, &out), 0) << out;
    EXPECT_NE(out.find("exit code 0"), std::string::npos) << out;
    next("quit");
}

} // namespace
