// Buttons by pen and by a bound key: state changes, clicks, drags, and the controls found by id.
#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/key_binding.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace skin_test;

// Writes each callback as one string into a single log, so a test compares the order of clicks,
// state changes and drags as well as their values.
struct Recorder : ButtonListener {
    void on_click(ButtonElement&, ButtonEvent const& event) override
    {
        log.push_back("click " + std::to_string(event.x) + "," + std::to_string(event.y));
        // Runs after the click is logged and touches neither the button nor the event, because the
        // callback may rebuild the form that owns the button.
        if (after_click)
            after_click();
    }
    void on_state_changed(ButtonElement& button, ButtonEvent const& event) override
    {
        // The state is read from the button itself, so it must already have changed when the
        // listener is called; event.flag shows as the " cancelled" suffix.
        log.push_back(std::string(button.pressed() ? "pressed" : "released") + (event.flag ? " cancelled" : ""));
    }
    void on_drag(ButtonElement&, ButtonDrag& drag) override
    {
        log.push_back("drag " + std::to_string(drag.x) + "," + std::to_string(drag.y) + " by "
            + std::to_string(drag.dx) + "," + std::to_string(drag.dy));
        // Written back into the drag for the button to read; with 0 the whole movement counts as
        // used.
        drag.keep_x = keep_x;
    }

    std::vector<std::string> log;
    int keep_x = 0;
    std::function<void()> after_click;
};

PenEvent at(int x, int y, bool down, bool cancelled = false)
{
    PenEvent event;
    event.x = x;
    event.y = y;
    event.down = down;
    event.cancelled = cancelled;
    return event;
}

// The tree is form, panel, button "ok". With a border of 10 and a size of 40 by 20, a form placed
// at 0 to 100 puts the button at x 10 to 50 and y 10 to 30, its centre at (30, 20). An empty key
// leaves bind_key out altogether.
TestNode button_form(std::u16string const& key = u"")
{
    TestNode button(u"button", u"ok");
    button.str(u"anchor_x", u"MIN_SIDE").str(u"anchor_y", u"MIN_SIDE").point(u"border_min", 10, 10).point(u"design_size", 40, 20);
    if (!key.empty())
        button.str(u"bind_key", key);
    button.child(TestNode(u"node", u"#normal")).child(TestNode(u"node", u"#pressed"));
    return TestNode(u"node", u"form").child(TestNode(u"node", u"panel").child(button));
}

class Buttons : public SkinTreeTest {
protected:
    void SetUp() override
    {
        // Kept as a member because a test binds the form to the same properties a second time from
        // within a click.
        properties = load({ { u"Form", button_form(u"SOFT_LEFT") } });
        ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
        ASSERT_TRUE(bind_child(button, form, u"ok", &recorder));
        // The points used by the tests count as inside or outside only once the form has been
        // placed.
        form.place_x(0, 100);
        form.place_y(0, 100);
    }

    std::unique_ptr<PropertiesImpl> properties;
    Form form;
    ButtonElement* button = nullptr;
    Recorder recorder;
};

// The rows share one form and button, so each must end released, with the capture given up, or the
// next row would start from the wrong state. Leaving the button while pressed logs drags but no
// state change; where the release falls decides whether a click follows.
TEST_F(Buttons, PenPressesAndReleases)
{
    // Each drag gives the movement since the last point: from 20 to 80 is 60, then from 80 back to
    // 25 is -55. The press itself is logged as a drag by 0,0 before "pressed". The cancelled
    // release at (20, 20) lies inside the button and still gives no click, so the flag decides
    // there and not the position.
    struct Case {
        char const* what;
        std::vector<PenEvent> moves; // after the press at (20, 20)
        PenEvent release;
        std::vector<std::string> expected;
    } const cases[] = {
        { "released inside", {}, at(30, 25, false), { "drag 20,20 by 0,0", "pressed", "released", "click 30,25" } },
        { "left and released outside", { at(80, 80, true) }, at(80, 80, false),
            { "drag 20,20 by 0,0", "pressed", "drag 80,80 by 60,60", "released" } },
        { "left and came back", { at(80, 80, true), at(25, 25, true) }, at(25, 25, false),
            { "drag 20,20 by 0,0", "pressed", "drag 80,80 by 60,60", "drag 25,25 by -55,-55", "released", "click 25,25" } },
        // The window host's release when the capture is lost, and an element's when a popup hides it.
        { "cancelled by the host", {}, at(-1000000, -1000000, false, true),
            { "drag 20,20 by 0,0", "pressed", "released cancelled" } },
        { "cancelled at (0, 0)", {}, at(0, 0, false, true), { "drag 20,20 by 0,0", "pressed", "released cancelled" } },
        { "cancelled inside", {}, at(20, 20, false, true), { "drag 20,20 by 0,0", "pressed", "released cancelled" } },
    };
    for (Case const& c : cases) {
        // The recorder outlives the row, so entries of the row before would otherwise be compared
        // too.
        recorder.log.clear();
        form.on_pointer(at(20, 20, true));
        EXPECT_TRUE(button->pressed_child()->visible()) << c.what;
        EXPECT_FALSE(button->normal_child()->visible()) << c.what;
        for (PenEvent const& move : c.moves)
            form.on_pointer_move(move);
        form.on_pointer(c.release);
        EXPECT_EQ(recorder.log, c.expected) << c.what;
        EXPECT_FALSE(button->pressed()) << c.what;
        EXPECT_TRUE(button->normal_child()->visible()) << c.what;
        EXPECT_FALSE(button->pressed_child()->visible()) << c.what;
        EXPECT_EQ(form.pointer_capture(), nullptr) << c.what;
    }
}

// The last point is the pen's position less the kept part: 30 - 3 = 27. The next move to 31 is
// therefore offered as 31 - 27 = 4, although the pen moved by 1.
TEST_F(Buttons, TheKeptPartOfADragIsOfferedAgain)
{
    recorder.keep_x = 3;
    form.on_pointer(at(20, 20, true));
    form.on_pointer_move(at(30, 20, true));
    EXPECT_EQ(button->last_point(), Point(27, 20));
    form.on_pointer_move(at(31, 20, true));
    EXPECT_EQ(recorder.log.back(), "drag 31,20 by 4,0");
}

// Key and pen presses overlap here. While the key holds the button, the pen adds its drag entry
// but no second "pressed", and its release at (90, 90) logs nothing. The key's release then ends
// the press and clicks at the centre, 10 + 40 / 2 = 30 and 10 + 20 / 2 = 20.
TEST_F(Buttons, TheBoundKeyPressesOnDownAndClicksAtTheCentreOnUp)
{
    ASSERT_EQ(button->bound_key(), key_soft_left);
    // A key that is not bound is reported as not handled.
    EXPECT_FALSE(form.on_key(KeyEvent { key_soft_right, true, true }));
    EXPECT_TRUE(form.on_key(KeyEvent { key_soft_left, true, true }));
    EXPECT_TRUE(button->pressed_child()->visible());
    // An auto-repeated press changes nothing; the pen's release does not end the key's press.
    EXPECT_TRUE(form.on_key(KeyEvent { key_soft_left, true, false }));
    form.on_pointer(at(20, 20, true));
    form.on_pointer(at(90, 90, false));
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(form.on_key(KeyEvent { key_soft_left, false, true }));
    EXPECT_EQ(recorder.log,
        (std::vector<std::string> { "pressed", "drag 20,20 by 0,0", "released", "click 30,20" }));
}

// The form is bound again while its own on_pointer is still running, so the release must log its
// state change before the click and use the old button no more once the listener returns.
TEST_F(Buttons, AClickThatRebuildsTheFormTouchesNothingAfterwards)
{
    recorder.after_click = [this] {
        ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
        // The fixture's pointer refers to the button of the earlier binding, so it is cleared
        // rather than left for later use.
        button = nullptr;
    };
    form.on_pointer(at(20, 20, true));
    form.on_pointer(at(20, 20, false));
    EXPECT_EQ(recorder.log.back(), "click 20,20");
    EXPECT_EQ(form.pointer_capture(), nullptr);
}

// Names match exactly, with regard to case and to trailing spaces; 0 means no key.
TEST(KeyBindings, NamesOfTheKeyTableOnly)
{
    EXPECT_EQ(parse_key_binding(u"SOFT_LEFT"), key_soft_left);
    EXPECT_EQ(parse_key_binding(u"#"), 57);
    for (char16_t const* unknown : { u"", u"soft_left", u"SOFT_LEFT ", u"NO_SUCH_KEY" })
        EXPECT_EQ(parse_key_binding(unknown), 0) << std::string(unknown, unknown + std::char_traits<char16_t>::length(unknown));
}

class BindChild : public SkinTreeTest { };

TEST_F(BindChild, FindsAtAnyDepthChecksTheClassAndSetsBothListeners)
{
    TestNode form = button_form(u"NO_SUCH_KEY");
    form.child(TestNode(u"multinode", u"movie")).child(TestNode(u"node", u"plain"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    Recorder recorder;
    ButtonElement* button = nullptr;
    ASSERT_TRUE(bind_child(button, root, u"ok", &recorder));
    EXPECT_EQ(button->bound_key(), 0) << "an unknown key name binds nothing";
    EXPECT_EQ(button->listener(), &recorder);
    // The cast to the base gives the address of the ElementListener part, which is what the
    // element stores and which may differ from that of the Recorder.
    EXPECT_EQ(button->resize_listener(), static_cast<ElementListener*>(&recorder));
    ASSERT_TRUE(bind_child(button, root, u"ok", nullptr));
    EXPECT_EQ(button->listener(), nullptr);
    EXPECT_EQ(button->resize_listener(), nullptr);

    // Starts out non-null, so the comparison below shows that a failed bind leaves the caller's
    // pointer as it was instead of clearing it.
    ButtonElement* kept = button;
    EXPECT_FALSE(bind_child(kept, root, u"plain", &recorder)) << "not a button";
    EXPECT_FALSE(bind_child(kept, root, u"missing", &recorder));
    EXPECT_EQ(kept, button);
    MultiNodeElement* movie = nullptr;
    EXPECT_TRUE(bind_child(movie, root, u"movie", nullptr));
    try {
        bind_child_or_throw(button, root, u"missing", &recorder);
        // Without this the test would pass when nothing is thrown.
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeNotFound const& e) {
        // The parent is named by the id of the node searched from, "form", not by the property
        // name "Form".
        EXPECT_EQ(e.parent_id, u"form");
        EXPECT_EQ(e.child_id, u"missing");
    }
}

} // namespace
