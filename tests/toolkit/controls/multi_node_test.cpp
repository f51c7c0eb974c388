// Multi-node elements: the frame shown, movie timing, button frames and removed frames.
#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace skin_test;

// Records every frame change as the pair of index and by_user. The index comes from the element
// and not from the change, so the expected logs also show that current() already holds the new
// frame when the listener is called.
struct FrameLog : MultiNodeListener {
    void on_frame_changed(MultiNodeElement& multinode, FrameChange const& change) override
    {
        changes.push_back({ multinode.current(), change.by_user });
    }
    std::vector<std::pair<unsigned, bool>> changes;
};

// Builds each movie from a skin node in memory and binds it into a form, so that delays and frames
// take the same path as in a loaded skin.
class MultiNodes : public SkinTreeTest {
protected:
    // Loads and binds anew at each call, so the table tests can call it once per case. The
    // returned element belongs to the form; use it only until the next call.
    MultiNodeElement& build(TestNode movie)
    {
        properties = load({ { u"Form", TestNode(u"node", u"form").child(movie) } });
        EXPECT_TRUE(form.bind_to_node(*properties, u"Form"));
        MultiNodeElement* found = find_child_as<MultiNodeElement>(form, u"movie");
        EXPECT_NE(found, nullptr);
        form.place_x(0, 50);
        form.place_y(0, 50);
        return *found;
    }

    // One flag per child in child order, so a single comparison shows both how many frames are
    // left and which of them show.
    static std::vector<bool> shown(MultiNodeElement const& m)
    {
        std::vector<bool> out;
        for (std::size_t i = 0; i < m.child_count(); ++i)
            out.push_back(m.child(i)->visible());
        return out;
    }

    // Declared before the form, so it is destroyed after it: the form is bound to nodes that these
    // properties hold.
    std::unique_ptr<PropertiesImpl> properties;
    Form form;
};

// An empty delay leaves the attribute out altogether, so the element's or the frame's default
// applies. Only frame 1 can get a delay of its own; frames 0 and 2 use the element's.
TestNode three_frames(std::u16string const& element_delay = u"", std::u16string const& second_delay = u"")
{
    TestNode movie(u"multinode", u"movie");
    movie.integer(u"movie", 1);
    if (!element_delay.empty())
        movie.str(u"delay", element_delay);
    TestNode second(u"node", u"1");
    if (!second_delay.empty())
        second.str(u"delay", second_delay);
    return movie.child(TestNode(u"node", u"0")).child(second).child(TestNode(u"node", u"2"));
}

TEST_F(MultiNodes, OnlyTheFirstFrameShowsAfterLoading)
{
    MultiNodeElement& m = build(three_frames());
    EXPECT_EQ(shown(m), (std::vector<bool> { true, false, false }));
    EXPECT_EQ(m.default_delay(), 1.0);
    // -1 marks a frame without a delay of its own; such a frame waits the element's default_delay.
    EXPECT_EQ(m.frames()[1].delay, -1.0);
}

// A frame steps once its elapsed time reaches the delay. With 1.0 and ticks of 0.5 the steps come
// at 1.0, 2.0 and 3.0 s: 2.5 s ends on frame 2, 3.0 s wraps to 0. A tick steps at most once and
// keeps the rest: 2.5 leaves 1.5 on frame 1, so 0.01 more steps again. Ticks meant to land exactly
// on a delay add up to values a double holds exactly.
TEST_F(MultiNodes, MovieTiming)
{
    struct Case {
        char const* what;
        std::u16string element_delay, second_delay;
        std::vector<double> ticks;
        unsigned expected;
    } const cases[] = {
        { "2.5 s in steps of 0.5", u"", u"", { 0.5, 0.5, 0.5, 0.5, 0.5 }, 2 },
        { "3.0 s in steps of 0.5", u"", u"", { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 }, 0 },
        { "one tick of 2.5 s steps once", u"", u"", { 2.5 }, 1 },
        { "the rest of a long tick counts on", u"", u"", { 2.5, 0.01 }, 2 },
        { "a frame's own delay", u"2", u"0.25", { 2.0, 0.25 }, 2 },
        { "the others keep the element's", u"2", u"0.25", { 2.0, 0.25, 1.9 }, 2 },
        { "after the element's delay", u"2", u"0.25", { 2.0, 0.25, 2.0 }, 0 },
        { "a negative delay steps once a tick", u"-5", u"", { 0.01, 0.01 }, 2 },
        { "a huge delay never steps", u"1e300", u"", { 100.0, 100.0 }, 0 },
        { "a delay that is no number keeps 1.0", u"soon", u"", { 1.0 }, 1 },
    };
    for (Case const& c : cases) {
        MultiNodeElement& m = build(three_frames(c.element_delay, c.second_delay));
        for (double dt : c.ticks)
            form.tick(dt);
        EXPECT_EQ(m.current(), c.expected) << c.what;
        EXPECT_TRUE(m.child(c.expected)->visible()) << c.what;
    }
}

// The 5.0 s spent hidden would be enough to step but are not counted. The 0.5 s from before is
// kept, so another 0.5 after showing again completes the first second.
TEST_F(MultiNodes, TimeRunsOnlyWhileVisible)
{
    MultiNodeElement& m = build(three_frames());
    form.tick(0.5);
    m.set_visible(false);
    form.tick(5.0);
    EXPECT_EQ(m.elapsed(), 0.5);
    EXPECT_EQ(m.current(), 0u);
    m.set_visible(true);
    form.tick(0.5);
    EXPECT_EQ(m.current(), 1u);
}

// The index is stored as given, not clamped to the three frames. While it is out of range no child
// shows and ticks leave elapsed at 0; the next valid index shows its frame as usual.
TEST_F(MultiNodes, AFrameIndexBeyondTheFramesShowsNoneUntilAValidOne)
{
    MultiNodeElement& m = build(three_frames());
    FrameLog log;
    m.set_listener(&log);
    m.set_current_frame(7, false);
    EXPECT_EQ(shown(m), (std::vector<bool> { false, false, false }));
    form.tick(5.0);
    EXPECT_EQ(m.current(), 7u) << "the movie counts nothing";
    EXPECT_EQ(m.elapsed(), 0.0);
    m.set_current_frame(2, true);
    EXPECT_EQ(shown(m), (std::vector<bool> { false, false, true }));
    EXPECT_EQ(log.changes, (std::vector<std::pair<unsigned, bool>> { { 7, false }, { 2, true } }));
}

// Frames are deleted directly, so the element must follow the loss of a child by itself. Below the
// current frame the index drops by one (2 becomes 1) and the same element stays shown. When the
// current frame goes, the one moving into its place shows, or the new last one if it was at the
// end.
TEST_F(MultiNodes, RemovingAFrameKeepsTheShownOneShown)
{
    struct Case {
        char const* what;
        unsigned current;
        std::size_t removed;
        unsigned expected_current;
        std::vector<bool> expected_shown;
    } const cases[] = {
        { "a frame below the current one", 2, 0, 1, { false, true } },
        { "a frame above it", 0, 2, 0, { true, false } },
        { "the current frame", 1, 1, 1, { false, true } },
        { "the current last frame", 2, 2, 1, { false, true } },
    };
    for (Case const& c : cases) {
        MultiNodeElement& m = build(three_frames());
        m.set_current_frame(c.current, false);
        // Taken before the delete, because the indices shift afterwards. Null when the shown frame
        // is itself the one removed, as there is then nothing to keep.
        Element* kept = c.removed == c.current ? nullptr : m.child(c.current);
        delete m.child(c.removed);
        EXPECT_EQ(m.frames().size(), 2u) << c.what;
        EXPECT_EQ(m.current(), c.expected_current) << c.what;
        EXPECT_EQ(shown(m), c.expected_shown) << c.what;
        if (kept) {
            EXPECT_EQ(m.child(m.current()), kept) << c.what;
        }
    }
    // With all frames gone the index falls back to 0, and a tick on an element without frames must
    // do no harm.
    MultiNodeElement& m = build(three_frames());
    while (m.child_count() > 0)
        delete m.child(0);
    EXPECT_EQ(m.current(), 0u);
    form.tick(5.0);
}

// The clicks go straight to each button's listener, without pen input. A button steps the element
// only while its own frame is the current one, so a hidden button cannot move it.
TEST_F(MultiNodes, ButtonFramesStepOnlyFromTheCurrentFrame)
{
    TestNode movie(u"multinode", u"movie");
    movie.str(u"text", u"Hello");
    for (char16_t const* id : { u"b0", u"b1" }) {
        TestNode button(u"button", id);
        button.child(TestNode(u"text", u"#text").font(u"font", fixed_font_10));
        movie.child(button);
    }
    MultiNodeElement& m = build(movie);
    auto* b0 = find_child_as<ButtonElement>(m, u"b0");
    auto* b1 = find_child_as<ButtonElement>(m, u"b1");
    ASSERT_TRUE(b0 && b1);
    // The text stands on the multinode element and not on the buttons, yet both button frames show
    // it.
    EXPECT_EQ(b0->text(), u"Hello");
    EXPECT_EQ(b1->text(), u"Hello");
    ButtonEvent const click { 1, 1, true };
    b1->listener()->on_click(*b1, click);
    EXPECT_EQ(m.current(), 0u) << "a button of another frame";
    b0->listener()->on_click(*b0, click);
    EXPECT_EQ(m.current(), 1u);
    m.set_current_frame(5, false);
    b1->listener()->on_click(*b1, click);
    EXPECT_EQ(m.current(), 5u) << "no frame is current";

    // With a listener the click goes to it; its default steps by the user.
    FrameLog log;
    MultiNodeElement* bound = nullptr;
    ASSERT_TRUE(bind_child(bound, form, u"movie", &log));
    m.set_current_frame(0, false);
    b0->listener()->on_click(*b0, click);
    // Only the last entry counts: the set_current_frame call above was logged too, as { 0, false
    // }.
    EXPECT_EQ(log.changes.back(), std::make_pair(1u, true));
}

// Unlike loaded frames, added ones are not hidden: both show until the first step, which hides
// frame 0 and leaves frame 1. The second is a ButtonElement, yet its frame entry holds no button.
TEST_F(MultiNodes, AddedFramesReadNothingAndKeepTheirVisibility)
{
    MultiNodeElement& m = build(TestNode(u"multinode", u"movie"));
    m.add_frame(std::make_unique<Element>(), 0.5);
    m.add_frame(std::make_unique<ButtonElement>(), -1.0);
    EXPECT_EQ(shown(m), (std::vector<bool> { true, true }));
    EXPECT_EQ(m.frames()[0].delay, 0.5);
    EXPECT_EQ(m.frames()[1].button, nullptr);
    m.next_frame(false);
    EXPECT_EQ(shown(m), (std::vector<bool> { false, true }));
}

} // namespace
