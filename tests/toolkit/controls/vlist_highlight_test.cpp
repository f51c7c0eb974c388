// The kinetic list's keyboard highlight over the fake adapter (rows 20 high, a view of 100 x 100,
// a fixed frame time): the bar's placement by Up and Down, its glide and braking, the scrolling
// it causes, Enter, the keys it passes on, and the pen taking it away.
#include "vlist_fixture.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace list_test;
using skin_test::TestNode;

// Takes every key it is offered and remembers it.
class KeyCatcher : public Element {
public:
    bool on_key(KeyEvent const& event) override
    {
        keys.push_back(event);
        return true;
    }
    std::vector<KeyEvent> keys;
};

class HighlightTest : public ListTest {
protected:
    bool key(int code, bool down = true, bool first = true)
    {
        KeyEvent event;
        event.key = code;
        event.down = down;
        event.first = first;
        return list->on_key(event);
    }
    // A press and its release.
    void press(int code)
    {
        key(code, true);
        key(code, false);
    }
    // Ticks until the bar stops; false when it still moves after many ticks. Every position on
    // the way is a finite number or -1.0 and lies below the count.
    bool settle()
    {
        for (int i = 0; i < 500; ++i) {
            if (list->highlight_velocity() == 0.0)
                return true;
            tick();
            double const position = list->highlight_position();
            EXPECT_TRUE(std::isfinite(position)) << i;
            EXPECT_TRUE(position == -1.0 || (position >= 0 && position < list->item_count())) << position;
        }
        return false;
    }
    // The top of a realised row in root coordinates, as the list lays its rows out.
    double row_top(int index) const
    {
        double top = list->y() + list->scroll_position();
        for (auto const& row : list->rows()) {
            if (row->row_index() == index)
                return top;
            top += int(row->animated_height());
        }
        ADD_FAILURE() << "no row " << index;
        return 0;
    }
    double bar_top() const
    {
        double top = 0, height = 0;
        EXPECT_TRUE(list->highlight_geometry(list->highlight_position(), top, height));
        return top;
    }
};

TEST_F(HighlightTest, KeysPlaceAndGlideTheBarFromRowToRow)
{
    struct Case {
        char const* what;
        int count;
        int first_item; // scrolled to before the keys
        std::vector<int> keys; // each pressed and released, the bar settling after each
        double expected;
    } const cases[] = {
        { "Down at the top: the first visible row, then the second", 1000, 0, { key_down }, 1.0 },
        { "Up: the last visible row, then the one above", 1000, 0, { key_up }, 3.0 },
        { "Down twice", 1000, 0, { key_down, key_down }, 2.0 },
        { "Up at 0 changes nothing", 1000, 0, { key_down, key_up, key_up }, 0.0 },
        { "Down on the last item changes nothing", 3, 0, { key_down, key_down, key_down, key_down }, 2.0 },
        { "Up in the middle of the list", 1000, 40, { key_up, key_up }, 42.0 },
        { "Up and Down on one item", 1, 0, { key_down, key_up, key_down }, 0.0 },
    };
    for (Case const& c : cases) {
        make_list(c.count);
        if (c.first_item) {
            list->scroll_to_item(c.first_item);
            tick();
        }
        for (int code : c.keys) {
            press(code);
            ASSERT_TRUE(settle()) << c.what;
        }
        EXPECT_EQ(list->highlight_position(), c.expected) << c.what;
        EXPECT_EQ(list->highlight_velocity(), 0.0) << c.what;
        EXPECT_EQ(bar_top(), row_top(int(c.expected))) << c.what << ": the bar rests exactly on its row";
    }
}

TEST_F(HighlightTest, EveryPressIsHandledAndMarksRedrawEvenWhenNothingChanges)
{
    make_list(1000);
    for (int code : { key_up, key_down }) {
        RenderSurface surface(Size(view, view));
        list->draw(surface, {});
        EXPECT_TRUE(key(code)) << code;
        EXPECT_TRUE(list->needs_redraw()) << code;
    }
    make_list(0);
    EXPECT_TRUE(key(key_down));
    EXPECT_EQ(list->highlight_position(), -1.0) << "no row to put the bar on";
    EXPECT_EQ(list->highlight_velocity(), 0.0);
}

TEST_F(HighlightTest, TheGlideBrakesByTheSquareOfItsSpeedNeverBelowFiftyAndSnaps)
{
    make_list(1000);
    key(key_down);
    EXPECT_EQ(list->highlight_position(), 0.0);
    EXPECT_EQ(list->highlight_velocity(), 200.0);
    tick();
    // 20 pixels to row 1: a = 200² / (2 x 20) = 1000 px/s², v = 200 - 1000 x dt, top = v x dt.
    double const v1 = 200.0 - 1000.0 * dt;
    EXPECT_DOUBLE_EQ(list->highlight_velocity(), v1);
    EXPECT_DOUBLE_EQ(list->highlight_position(), v1 * dt / row_height);
    std::vector<double> speeds;
    double last_top = bar_top();
    while (list->highlight_velocity() != 0.0 && speeds.size() < 200) {
        tick();
        speeds.push_back(list->highlight_velocity());
        if (list->highlight_velocity() != 0.0) {
            EXPECT_GE(list->highlight_velocity(), 50.0);
            EXPECT_GT(bar_top(), last_top) << "it never stops short or turns back";
            EXPECT_LT(list->highlight_position(), 1.0);
        }
        last_top = bar_top();
    }
    ASSERT_LT(speeds.size(), 200u);
    EXPECT_EQ(list->highlight_position(), 1.0) << "snapped onto the row";
    EXPECT_EQ(speeds.back(), 0.0);
    EXPECT_EQ(speeds[speeds.size() - 2], 50.0) << "the end of the way at the least speed";
    EXPECT_EQ(list->scroll_position(), 0.0) << "the bar stayed above the middle: no scrolling";
}

TEST_F(HighlightTest, AHeldKeySpeedsTheBarFreelyAndItsReleaseHoldsItTo200)
{
    make_list(1000);
    key(key_down);
    key(key_down, true, false);
    key(key_down, true, false);
    EXPECT_EQ(list->highlight_velocity(), 600.0);
    // 12 pixels a tick, unbraked: past row 1 and row 2 without stopping.
    for (int i = 1; i <= 4; ++i) {
        tick();
        EXPECT_DOUBLE_EQ(list->highlight_position(), 12.0 * i / row_height) << i;
        EXPECT_EQ(list->highlight_velocity(), 600.0) << i;
    }
    key(key_down, false);
    EXPECT_EQ(list->highlight_velocity(), 200.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(list->highlight_position(), 3.0) << "braked onto the next row";

    // Upward the same: a release holds the speed to -200.
    key(key_up);
    key(key_up, true, false);
    EXPECT_EQ(list->highlight_velocity(), -400.0);
    key(key_up, false);
    EXPECT_EQ(list->highlight_velocity(), -200.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(list->highlight_position(), 2.0);
}

TEST_F(HighlightTest, TheBarScrollsTheListOnlyItsOwnWayAndNotPastAnEndInView)
{
    struct Case {
        char const* what;
        int count;
        int border_min;
        int key;
        int presses;
        double expected;
        double item0_top; // where the content rests at the end: item 0's top
    } const cases[] = {
        // The bar's centre is held at the middle: row 6's top near 40.
        { "down the list", 1000, 0, key_down, 6, 6.0, 40.0 - 6 * row_height },
        // Ten rows in a view of five: the last row ends at the bottom edge, not above it.
        { "down to the end", 10, 0, key_down, 12, 9.0, -100.0 },
        // From the end: the bar starts on row 9 and the list scrolls back down to its top.
        { "up to the top", 10, 0, key_up, 12, 0.0, 0.0 },
        // The middle counts the borders once: (100 - 10) / 2, so row 6's top near 35.
        { "down below a top border", 1000, 10, key_down, 6, 6.0, 35.0 - 6 * row_height },
    };
    for (Case const& c : cases) {
        make_list(c.count);
        list->set_top_border(c.border_min);
        if (c.key == key_up)
            list->scroll_to_item(c.count);
        else
            list->set_count(c.count);
        tick(3);
        // Every row is 20 high, so item 0's top follows from the first realised row.
        auto item0_top = [this] { return list->scroll_position() - (list->before_index() + 1) * row_height; };
        double previous = item0_top();
        for (int i = 0; i < c.presses; ++i) {
            press(c.key);
            for (int t = 0; t < 500 && list->highlight_velocity() != 0.0; ++t) {
                tick();
                double const now = item0_top();
                if (c.key == key_down) {
                    EXPECT_LE(now, previous) << c.what << ": scrolled against the bar";
                    EXPECT_GE(now + c.count * row_height, double(view)) << c.what << ": past the end";
                } else {
                    EXPECT_GE(now, previous) << c.what << ": scrolled against the bar";
                    EXPECT_LE(now, double(c.border_min)) << c.what << ": past the top";
                }
                previous = now;
            }
            ASSERT_EQ(list->highlight_velocity(), 0.0) << c.what;
        }
        EXPECT_EQ(list->highlight_position(), c.expected) << c.what;
        EXPECT_NEAR(item0_top(), c.item0_top, 1.0) << c.what;
    }
}

TEST_F(HighlightTest, EnterChoosesTheRowUnderTheBarAndNeverOnePastTheEnd)
{
    make_list(3);
    press(key_down);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(key(key_enter));
    EXPECT_EQ(adapter->chosen, (std::vector<int> { 1 }));

    // Seven presses held: 1,400 px/s, 28 pixels a tick, unbraked past row 2 toward the end.
    make_list(3);
    for (int i = 0; i < 7; ++i)
        key(key_down, true, i == 0);
    tick(2);
    ASSERT_DOUBLE_EQ(list->highlight_position(), 2.8);
    EXPECT_TRUE(key(key_enter));
    EXPECT_EQ(adapter->chosen, (std::vector<int> { 2 })) << "2.8 rounds to 3, which is not an item";
    EXPECT_EQ(list->highlight_velocity(), 1400.0) << "Enter leaves the glide alone";
    // Gliding on past the last row, the bar comes to rest on the last visible one.
    tick();
    EXPECT_EQ(list->highlight_position(), 2.0);
    EXPECT_EQ(list->highlight_velocity(), 0.0);

    // The adapter may reset or delete the list in its choice.
    adapter->on_chosen = [this](VListElement&, int) { list.reset(); };
    EXPECT_TRUE(key(key_enter));
    EXPECT_EQ(list, nullptr);
}

TEST_F(HighlightTest, KeysTheBarDoesNotTakeGoToItsRowThenToTheListsChildren)
{
    struct Case {
        char const* what;
        bool bar; // the bar rests on row 1
        bool pen_down; // a row is pressed
        int key;
        bool down;
        char const* taker; // "row", "list" or "none"
    } const cases[] = {
        { "Enter without a bar", false, false, key_enter, true, "list" },
        { "Left on the bar", true, false, key_left, true, "row" },
        { "Enter released on the bar", true, false, key_enter, false, "row" },
        { "Down released on the bar", true, false, key_down, false, "row" },
        { "Left without a bar", false, false, key_left, true, "list" },
        { "Down under a pressed row", false, true, key_down, true, "list" },
        { "Enter under a pressed row", false, true, key_enter, true, "list" },
    };
    for (Case const& c : cases) {
        make_list(0);
        std::vector<KeyCatcher*> row_catchers;
        adapter->on_made = [&row_catchers](FakeRow& row) {
            auto catcher = std::make_unique<KeyCatcher>();
            row_catchers.push_back(catcher.get());
            row.insert_child(std::move(catcher), row.child_count(), nullptr, nullptr, u"");
        };
        auto own = std::make_unique<KeyCatcher>();
        KeyCatcher* list_catcher = own.get();
        list->insert_child(std::move(own), 0, nullptr, nullptr, u"");
        list->set_count(100);
        tick();
        ASSERT_EQ(row_catchers.size(), 5u);
        if (c.bar) {
            press(key_down);
            ASSERT_TRUE(settle());
            ASSERT_EQ(list->highlight_position(), 1.0);
            for (KeyCatcher* catcher : row_catchers)
                catcher->keys.clear();
        }
        if (c.pen_down)
            down(50, 50);
        EXPECT_TRUE(key(c.key, c.down)) << c.what;
        std::string const taker = !list_catcher->keys.empty() ? "list" : !row_catchers[1]->keys.empty() ? "row" : "none";
        EXPECT_EQ(taker, c.taker) << c.what;
        EXPECT_TRUE(adapter->chosen.empty()) << c.what;
        EXPECT_EQ(list->highlight_position(), c.bar ? 1.0 : -1.0) << c.what;
        for (std::size_t i = 0; i < row_catchers.size(); ++i) {
            if (i != 1) {
                EXPECT_TRUE(row_catchers[i]->keys.empty()) << c.what << " row " << i;
            }
        }
    }
}

TEST_F(HighlightTest, APenActionTakesAwayTheBarAndItsSpeed)
{
    // A tap during a glide: the row is chosen, the bar goes and does not come back by itself.
    make_list(1000);
    press(key_down);
    tick();
    ASSERT_GT(list->highlight_velocity(), 0.0);
    down(50, 50);
    EXPECT_EQ(list->highlight_position(), -1.0);
    EXPECT_EQ(list->highlight_velocity(), 0.0);
    up(50, 50);
    EXPECT_EQ(adapter->chosen, (std::vector<int> { 2 }));
    tick(5);
    EXPECT_EQ(list->highlight_position(), -1.0);
    press(key_down);
    EXPECT_EQ(list->highlight_position(), 0.0) << "the next Down starts again on the first visible row";

    // An Up's speed left behind would hold a later pull past the top to the border.
    make_list(1000);
    press(key_up);
    drag(30, 40, 10);
    EXPECT_EQ(list->highlight_velocity(), 0.0);
    double const pulled = list->scroll_position();
    ASSERT_GT(pulled, 20.0);
    tick();
    EXPECT_DOUBLE_EQ(list->scroll_position(), pulled - 8.0) << "it returns at 400 px/s";
}

TEST_F(HighlightTest, RowsNotShownAndRowsOfHeightZeroAreNeverTargets)
{
    make_list(1000);
    row_of(1)->set_shown(false);
    press(key_down);
    ASSERT_TRUE(settle());
    EXPECT_EQ(list->highlight_position(), 2.0) << "past the hidden row";
    EXPECT_EQ(bar_top(), 40.0);
    press(key_up);
    ASSERT_TRUE(settle());
    EXPECT_EQ(list->highlight_position(), 0.0);
    row_of(0)->set_shown(false);
    EXPECT_EQ(list->visible_index_range().first, 2);

    // A row growing in from 0 under a moving bar: every position stays finite, and the bar comes
    // to rest on a whole row.
    make_list(1000);
    press(key_down);
    tick();
    list->insert_item(1);
    tick();
    ListRow* grown = row_of(1);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(grown->animated_height(), 0.0);
    for (double y : { -5.0, 0.0, 10.0, 19.0, 20.0, 20.5, 30.0, 99.0, 150.0 }) {
        double const position = list->index_at_position(y);
        EXPECT_TRUE(std::isfinite(position)) << y;
        double top = 0, height = 0;
        ASSERT_TRUE(list->highlight_geometry(position, top, height)) << y;
        EXPECT_NEAR(top, y, 1e-9) << y;
        EXPECT_TRUE(std::isfinite(height) && height > 0) << y;
    }
    EXPECT_EQ(list->nearest_row_index(0.5, true), 2) << "the new row has no band yet";
    ASSERT_TRUE(settle());
    double const rest = list->highlight_position();
    EXPECT_EQ(rest, std::floor(rest));
    EXPECT_EQ(bar_top(), row_top(int(rest)));
}

TEST_F(HighlightTest, TheGeometryAndItsInverseMeetOnEveryRowAndBothOpenEnds)
{
    make_list(1000);
    drag(90, -13, -13);
    tick();
    ASSERT_EQ(list->before_index(), -1);
    // Rows 0 to 5 realised, item 0 at -13.
    for (double position : { -0.75, 0.0, 0.25, 2.5, 4.0, 5.0, 5.9, 6.5 }) {
        double top = 0, height = 0;
        ASSERT_TRUE(list->highlight_geometry(position, top, height)) << position;
        EXPECT_DOUBLE_EQ(top, -13.0 + position * row_height) << position;
        EXPECT_EQ(height, double(row_height)) << position;
        EXPECT_DOUBLE_EQ(list->index_at_position(top), position) << position;
    }
    EXPECT_EQ(list->nearest_row_index(2.5, true), 3);
    EXPECT_EQ(list->nearest_row_index(2.5, false), 2);
    EXPECT_EQ(list->nearest_row_index(2.0, false), 1);
    EXPECT_EQ(list->nearest_row_index(5.0, true), 5) << "none after the last row: rounded";
    EXPECT_EQ(list->nearest_row_index(0.4, false), 0);
    EXPECT_EQ(list->visible_index_range().first, 0);
    EXPECT_EQ(list->visible_index_range().last, 5);
    EXPECT_EQ(list->visible_pixel_range().top, -13);
    EXPECT_EQ(list->visible_pixel_range().bottom, 107);

    make_list(0);
    double top = 0, height = 0;
    EXPECT_FALSE(list->highlight_geometry(0.0, top, height));
    EXPECT_EQ(list->index_at_position(10.0), -1.0);
    EXPECT_EQ(list->visible_index_range().first, -1);
    EXPECT_EQ(list->visible_pixel_range().bottom, -1);
}

TEST_F(HighlightTest, TheBarIsPaintedFromThePaintOriginInsideTheList)
{
    // A list 100 high at y = 30 below a top band, with a red bar picture; rows are white.
    write_picture(u"bar", std::vector<std::vector<std::uint16_t>>(2, std::vector<std::uint16_t>(2, 0xF800)));
    TestNode vlist(u"vlist", u"list");
    vlist.point(u"border_min", 0, 30).picture(u"highlight", u"bar", 2, 2);
    FormList made = make_form_list(vlist, 100, view + 30);
    ASSERT_NE(made.list, nullptr);
    VListElement* shown = made.list;
    Form& root = *made.root;
    ASSERT_EQ(shown->y(), 30);
    // Scrolled up by 10: row 5 shows from 120 to 140, 10 pixels of it inside the list.
    PenEvent pen;
    pen.down = true;
    pen.y = 80;
    shown->on_pointer(pen);
    pen.y = 70;
    pen.time = 10;
    shown->on_pointer_move(pen);
    pen.down = false;
    pen.time = 400;
    shown->on_pointer(pen);
    shown->tick(dt);
    KeyEvent up;
    up.key = key_up;
    up.down = true;
    shown->on_key(up);
    ASSERT_EQ(shown->highlight_position(), 5.0);

    // Painted at (0, 0), as into a render cache: the bar at 90 to 100, nothing past the list.
    RenderSurface surface(Size(view, view + 30));
    surface.fill({}, Size(view, view + 30), SolidFillOp(0x001F));
    shown->paint(surface, Point(0, 0));
    auto pixel = [&surface](int y) { return pixel_row(*surface.target(), y)[50]; };
    EXPECT_EQ(pixel(89), 0xFFFF);
    EXPECT_EQ(pixel(90), 0xF800);
    EXPECT_EQ(pixel(99), 0xF800);
    EXPECT_EQ(pixel(100), 0x001F) << "the bar stays in the list's clip";
    EXPECT_EQ(pixel(119), 0x001F);

    // In the screen, on row 1 after a Down: 30 + 20 - 10 = 40 to 60.
    shown->on_pointer(pen);
    KeyEvent down;
    down.key = key_down;
    down.down = true;
    shown->on_key(down);
    for (int i = 0; i < 100 && shown->highlight_velocity() != 0.0; ++i)
        shown->tick(dt);
    ASSERT_EQ(shown->highlight_position(), 1.0);
    root.draw(surface, {});
    EXPECT_EQ(pixel(39), 0xFFFF);
    EXPECT_EQ(pixel(40), 0xF800);
    EXPECT_EQ(pixel(59), 0xF800);
    EXPECT_EQ(pixel(60), 0xFFFF);
}

} // namespace
