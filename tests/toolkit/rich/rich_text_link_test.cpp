/*
 * Drives a wrapped link in a rich text element with pen presses and releases, and checks which
 * pieces change font and what the listener is told. The fixture fills the element and lays it out,
 * and the tests then send events to `root` at points taken from the laid out pieces. A press is
 * expected to switch every piece to the pressed font, and a release on the pressed piece to switch
 * them back and report the link once. The listener records each text and can run a callback from
 * inside the call, which the last test uses to replace the text under the running event.
 */
#include "rich_text_fixture.h"
#include "toolkit/skin/element_test_support.h"

#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/link_text_piece.h>

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace rich_test;
using skin_test::press;
using skin_test::release;

struct RecordingListener : LinkListener {
    void on_link(std::u16string const& text) override
    {
        // `text` is a reference, so it is copied before `then` runs: the callback may replace the
        // element's text and with it whatever the reference names.
        links.push_back(text);
        if (then)
            then();
    }
    std::vector<std::u16string> links;
    std::function<void()> then;
};

constexpr Colour ink { 0, 0, 0, 255 };
constexpr Colour accent { 0, 90, 200, 255 };

// "see " and a link too long for any row of 70 (10 characters), so it is cut over two rows.
class RichTextLinks : public test::DeviceTest {
public:
    RichTextLinks()
    {
        root.insert_child(std::make_unique<RichTextElement>(), 0, nullptr, nullptr, u"");
        rich().set_wrap(true);
        rich().set_alignment(align_left, align_top);
        fill();
        // The width given here decides where the link is cut, so the text has to be in place
        // first. A refill needs a new place() too, before any piece's position is used.
        place(root, 0, 0, 70, 100);
    }

    RichTextElement& rich() { return static_cast<RichTextElement&>(*root.child(0)); }

    void fill()
    {
        rich().append_plain_text(u"see ", normal, ink);
        rich().append_text(u"www.example.com", normal, pressed, accent, &listener);
    }

    // The pointers are borrowed from the element's children in child order. Fetch them again after
    // the text is replaced or laid out anew rather than keeping them.
    std::vector<LinkTextPiece*> link_pieces()
    {
        std::vector<LinkTextPiece*> out;
        for (std::size_t i = 0; i < rich().child_count(); ++i) {
            if (auto* piece = dynamic_cast<LinkTextPiece*>(rich().child(i)))
                out.push_back(piece);
        }
        return out;
    }

    // Whether every link piece shows the font.
    bool all_in(Font const& font)
    {
        for (LinkTextPiece* piece : link_pieces()) {
            if (!piece->font().same_rep(font))
                return false;
        }
        // Without this an element with no link pieces would pass for either font, as the loop
        // would find nothing to object to.
        return !link_pieces().empty();
    }

    static Point centre(Element const& e) { return Point(e.x() + e.width() / 2, e.y() + e.height() / 2); }

    void pen(PenEvent const& event) { root.on_pointer(event); }

    Font const normal = fixed_font(10);
    Font const pressed = fixed_font(10, false, false, true);
    // Declared before `root`, so it is destroyed after it: the link pieces are given this
    // listener's address and must not outlive it.
    RecordingListener listener;
    Element root;
};

TEST_F(RichTextLinks, AWrappedLinkIsPiecesOnTwoRowsInTheLinkColour)
{
    // "see " takes 28 of the 70, at 7 a character. That leaves 42, room for six of the link's 15
    // characters, and the other nine go to the row at y 14.
    std::vector<LinkTextPiece*> const pieces = link_pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->y(), 0);
    EXPECT_EQ(pieces[0]->x(), 28) << "the link continues the row of \"see \"";
    EXPECT_EQ(pieces[1]->y(), 14);
    EXPECT_EQ(narrow(pieces[0]->text() + pieces[1]->text()), "www.example.com");
    for (LinkTextPiece* piece : pieces) {
        // Blue alone tells the colours apart: it is 200 in `accent` and 0 in `ink`.
        EXPECT_EQ(piece->color().b, accent.b);
        EXPECT_TRUE(piece->font().same_rep(normal));
    }
}

TEST_F(RichTextLinks, PressingOnePartPressesAllAndATapReportsTheWholeText)
{
    Point const second = centre(*link_pieces()[1]);
    pen(press(second.x, second.y));
    EXPECT_TRUE(all_in(pressed));
    EXPECT_TRUE(listener.links.empty());
    pen(release(second.x, second.y));
    EXPECT_TRUE(all_in(normal));
    EXPECT_EQ(listener.links, (std::vector<std::u16string> { u"www.example.com" }));
}

TEST_F(RichTextLinks, ReleasesThatOpenNothing)
{
    struct Case {
        char const* what;
        std::function<void(RichTextLinks&)> run;
    } const cases[] = {
        { "a release outside the pressed part",
            [](RichTextLinks& t) {
                Point const first = centre(*t.link_pieces()[0]);
                Point const second = centre(*t.link_pieces()[1]);
                t.pen(press(first.x, first.y));
                t.pen(release(second.x, second.y));
            } },
        { "a release without a press",
            [](RichTextLinks& t) {
                Point const first = centre(*t.link_pieces()[0]);
                t.pen(release(first.x, first.y));
            } },
        { "a press on plain text ending on the link",
            [](RichTextLinks& t) {
                // Plain text: "see " covers x 0 to 28 of the first row, which is 14 high.
                t.pen(press(3, 3));
                Point const first = centre(*t.link_pieces()[0]);
                t.pen(release(first.x, first.y));
            } },
        { "a cancelled release",
            [](RichTextLinks& t) {
                Point const first = centre(*t.link_pieces()[0]);
                t.pen(press(first.x, first.y));
                PenEvent cancel = release(first.x, first.y);
                cancel.cancelled = true;
                t.pen(cancel);
            } },
        { "the row rebound under the held pen",
            [](RichTextLinks& t) {
                // The point is copied out before the text is replaced, so the release needs
                // nothing from the old piece.
                Point const first = centre(*t.link_pieces()[0]);
                t.pen(press(first.x, first.y));
                t.rich().clear_fragments();
                t.fill();
                place(t.root, 0, 0, 70, 100);
                t.pen(release(first.x, first.y));
            } },
        { "a new layout under the held pen",
            [](RichTextLinks& t) {
                Point const first = centre(*t.link_pieces()[0]);
                t.pen(press(first.x, first.y));
                // At 69 only nine whole characters fit a row instead of ten, so the link is cut
                // elsewhere than when the pen went down.
                place(t.root, 0, 0, 69, 100);
                t.pen(release(first.x, first.y));
            } },
    };
    // The cases share one fixture and run in order, so each must leave the link in the normal font
    // with no capture held. The case that narrows the layout to 69 comes last, since nothing sets
    // the width back to 70.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.run(*this);
        EXPECT_TRUE(listener.links.empty());
        EXPECT_TRUE(all_in(normal));
        EXPECT_EQ(root.pointer_capture(), nullptr);
        // Keeps a link reported by one failing case from failing the following ones as well.
        listener.links.clear();
    }
}

TEST_F(RichTextLinks, AListenerMayReplaceTheTextItWasCalledFrom)
{
    // Runs inside the release event, while the link piece that was tapped may still be handling
    // it.
    listener.then = [this] {
        rich().set_text(u"gone");
        place(root, 0, 0, 70, 100);
    };
    Point const first = centre(*link_pieces()[0]);
    pen(press(first.x, first.y));
    pen(release(first.x, first.y));
    EXPECT_EQ(listener.links.size(), 1u);
    EXPECT_TRUE(link_pieces().empty());
    ASSERT_EQ(rich().child_count(), 1u);
}

} // namespace
