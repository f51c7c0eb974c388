// The kinetic list over a fake adapter with fixed row heights and a fixed frame time.
#include "vlist_fixture.h"

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace list_test;
using Tops = std::vector<std::pair<int, int>>;
using skin_test::TestNode;

// The view is 100 high and a row 20, so five rows fill it. The before and after indices name the
// nearest items that have no row on either side; -1 means that nothing lies above.
TEST_F(ListTest, OnlyTheRowsInViewExist)
{
    make_list(1000);
    EXPECT_EQ(tops(), (Tops { { 0, 0 }, { 1, 20 }, { 2, 40 }, { 3, 60 }, { 4, 80 } }));
    EXPECT_EQ(adapter->created, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(list->before_index(), -1);
    EXPECT_EQ(list->after_index(), 5);
    EXPECT_EQ(list->content_height(), 100);
    // Three moves of 10 take the position to -30. The tick then drops row 0, which has left the
    // view, and adds its 20 back, so the position reads -10 relative to the new first row.
    drag(80, -30, -10);
    tick();
    EXPECT_EQ(list->scroll_position(), -10.0);
    EXPECT_EQ(tops(), (Tops { { 1, -10 }, { 2, 10 }, { 3, 30 }, { 4, 50 }, { 5, 70 }, { 6, 90 } }));
    EXPECT_EQ(list->before_index(), 0);
    EXPECT_EQ(list->after_index(), 7);
    // An idle list marks nothing for redraw.
    RenderSurface surface(Size(view, view));
    list->draw(surface, {});
    tick();
    EXPECT_FALSE(list->needs_redraw());
}

TEST_F(ListTest, InsertingAboveTheRowsChangesNoVisibleRow)
{
    make_list(1000);
    drag(80, -30, -10);
    tick();
    Tops before = tops();
    // Item 0 has no row at this point, so the insertion only renumbers: each realised row's index
    // goes up by one while its top stays.
    list->insert_item(0);
    tick();
    for (auto& [index, top] : before)
        ++index;
    EXPECT_EQ(tops(), before);
    EXPECT_EQ(list->animating_rows(), 0);
    EXPECT_EQ(list->item_count(), 1001);
}

TEST_F(ListTest, InsertingInsideGrowsAroundTheStillAnchorRow)
{
    make_list(1000);
    down(50, 70); // row 3 becomes the anchor
    list->insert_item(1);
    ASSERT_EQ(list->pressed_row()->row_index(), 4);
    // The first tick creates the new row at height 0, and growth of 4 a tick starts with the next
    // one. Five more ticks reach 20 and one after that ends the animation, seven in all.
    tick();
    EXPECT_EQ(indices(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(list->animating_rows(), 1);
    for (int step = 1; step <= 5; ++step) {
        tick();
        EXPECT_EQ(row_of(1)->animated_height(), 4.0 * step) << step;
        EXPECT_EQ(list->scroll_position(), -4.0 * step) << "rows above the anchor grow upward";
        EXPECT_EQ(tops()[4], std::make_pair(4, 60)) << step;
    }
    tick();
    EXPECT_EQ(list->animating_rows(), 0);
    EXPECT_EQ(tops(), (Tops { { 0, -20 }, { 1, 0 }, { 2, 20 }, { 3, 40 }, { 4, 60 }, { 5, 80 } }));
    EXPECT_EQ(list->pressed_row()->row_index(), 4) << "the press outlived the growth";
}

TEST_F(ListTest, WithoutAPressTheFirstRowIsTheAnchorAndRowsBelowGrowDownward)
{
    make_list(1000);
    list->insert_item(2);
    // One tick creates the row and three grow it, hence a height of 12. The old item 2 is now item
    // 3 and starts at 40 + 12 = 52.
    tick(4);
    EXPECT_EQ(list->scroll_position(), 0.0);
    EXPECT_EQ(row_of(2)->animated_height(), 12.0);
    EXPECT_EQ(tops()[3], std::make_pair(3, 52));
}

TEST_F(ListTest, AppendingAtTheVisibleEndGrowsARowAndElsewhereShowsNothingNew)
{
    make_list(3);
    list->insert_item(3);
    tick(7);
    EXPECT_EQ(tops(), (Tops { { 0, 0 }, { 1, 20 }, { 2, 40 }, { 3, 60 } }));
    EXPECT_EQ(list->content_height(), 80);

    make_list(1000);
    // Index 1000 lies far below the last realised row, so only the count changes. The append above
    // fell inside the view and therefore got an animated row.
    list->insert_item(1000);
    tick();
    EXPECT_EQ(indices(), (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(list->item_count(), 1001);
    EXPECT_EQ(list->after_index(), 5);
}

TEST_F(ListTest, RemovingThePressedRowsItemCancelsThePressOnceAndShrinksTheRow)
{
    make_list(1000);
    down(50, 50);
    FakeRow* pressed = row_of(2);
    ASSERT_EQ(list->pressed_row(), pressed);
    EXPECT_TRUE(pressed->find_child(u"#vlist_pressed")->visible());
    // The cancel, the switch back to the normal look and the renumbering all happen inside this
    // call, before any tick. The removed row stays among the rows with index -1 while it shrinks,
    // and the rows below it move down one number.
    list->remove_item(2);
    ASSERT_EQ(pressed->pen.size(), 2u);
    EXPECT_TRUE(pressed->pen[1].cancelled);
    EXPECT_FALSE(pressed->pen[1].down);
    EXPECT_EQ(list->pressed_row(), nullptr);
    EXPECT_TRUE(pressed->find_child(u"#vlist_normal")->visible());
    EXPECT_EQ(indices(), (std::vector<int> { 0, 1, -1, 2, 3 }));
    // Shrinking begins with the very first tick, unlike growth: 20 - 4 = 16. The row leaves the
    // list once it has shrunk away, so its pointer is not read after the later ticks.
    tick();
    EXPECT_EQ(pressed->animated_height(), 16.0);
    up(50, 50);
    EXPECT_TRUE(adapter->chosen.empty());
    tick(5);
    EXPECT_EQ(tops(), (Tops { { 0, 0 }, { 1, 20 }, { 2, 40 }, { 3, 60 }, { 4, 80 } }));
    EXPECT_EQ(list->item_count(), 999);
}

TEST_F(ListTest, AnAdapterFailingBelowTheViewEndsTheListThere)
{
    make_list(1000);
    adapter->refused.insert(7);
    // Scrolling by 60 brings the place of item 7 to 140 - 60 = 80, inside the view, so the adapter
    // is asked for it. A refusal below the rows cuts the count to the refused index, which drops
    // every later item too.
    drag(80, -60, -10);
    tick();
    EXPECT_EQ(list->item_count(), 7);
    EXPECT_EQ(list->after_index(), 7);
    EXPECT_EQ(indices().back(), 6);

    // With every item refused, the new count of 50 collapses to 0 on the tick, and the position
    // returns to 0 with no row left to measure it from.
    adapter->refuse_all = true;
    list->set_count(50);
    tick();
    EXPECT_EQ(list->item_count(), 0);
    EXPECT_TRUE(list->rows().empty());
    EXPECT_EQ(list->scroll_position(), 0.0);
}

TEST_F(ListTest, AnAdapterDroppingAnItemAboveKeepsTheIndicesInStep)
{
    make_list(1000);
    list->scroll_to_item(10);
    tick();
    EXPECT_EQ(indices(), (std::vector<int> { 10, 11, 12, 13, 14 }));
    adapter->refused.insert(9);
    // Pulling 30 down needs two more rows above item 10. Item 9 is refused, and here only that one
    // item is dropped: the count falls by one and the old item 10 becomes 9. Items 8 and 7 then
    // fill the space, with row 7 at -10.
    drag(20, 30, 10);
    tick();
    EXPECT_EQ(list->item_count(), 999);
    std::vector<int> const shown = indices();
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], 7 + int(i)) << "item 8 is shown just above the old item 10, now 9";
}

TEST_F(ListTest, BadIndicesAndCountsChangeNothing)
{
    make_list(10);
    Tops const before = tops();
    // An insertion may name the count itself, which appends, so with ten items 11 is the first bad
    // index. A removal must name an existing item, so there the first bad index is 10.
    for (int index : { -1, 11, 1 << 30 })
        list->insert_item(index);
    for (int index : { -1, 10, -1000 })
        list->remove_item(index);
    list->set_count(-3);
    list->refresh_item(77);
    list->scroll_to_item(500);
    EXPECT_EQ(list->item_count(), 10);
    list->scroll_to_item(0);
    tick();
    EXPECT_EQ(tops(), before);

    // Without an adapter no row is asked for.
    VListElement bare;
    bare.place_x(0, view);
    bare.place_y(0, view);
    // The count is kept although no row can be made. This differs from an adapter that refuses
    // every item, where the count falls to 0.
    bare.set_count(5);
    bare.tick(dt);
    EXPECT_TRUE(bare.rows().empty());
    EXPECT_EQ(bare.item_count(), 5);
}

TEST_F(ListTest, ATapChoosesAndADragDoesNotAtBothDpiClasses)
{
    for (int dpi : { 96, 192 }) {
        make_list(1000, dpi);
        // The threshold is 10 at 96 dpi and 20 at 192. One pixel less is still a tap, while the
        // loop further down shows that moving exactly the threshold, along either axis, already
        // cancels the press.
        int const threshold = 10 << (dpi == 96 ? 0 : 1);
        down(50, 30);
        move(50 + threshold - 1, 30);
        up(50 + threshold - 1, 30);
        EXPECT_EQ(adapter->chosen, (std::vector<int> { 1 })) << dpi;
        FakeRow* row = row_of(1);
        ASSERT_EQ(row->pen.size(), 2u);
        EXPECT_TRUE(row->pen[0].down);
        EXPECT_EQ(row->pen[0].x, 50);
        EXPECT_EQ(row->pen[0].y, 10) << "the point in the row's own coordinates";

        for (Point to : { Point(50 + threshold, 30), Point(50, 30 + threshold) }) {
            adapter->chosen.clear();
            down(50, 30);
            move(to.x, to.y);
            EXPECT_EQ(list->pressed_row(), nullptr) << dpi;
            up(to.x, to.y, 300);
            EXPECT_TRUE(adapter->chosen.empty()) << dpi;
            // The vertical drag leaves the list pulled past its top, and these ticks let it return
            // to rest.
            tick(20);
        }
    }
}

TEST_F(ListTest, AReleaseOnAnotherRowChoosesNothing)
{
    make_list(1000);
    down(50, 30);
    // Row 2 starts at 40, so this release falls on it and not on the pressed row 1. Row 1 is told
    // of a cancel rather than a plain release.
    up(50, 50);
    EXPECT_TRUE(adapter->chosen.empty());
    EXPECT_TRUE(row_of(1)->pen.back().cancelled);
}

TEST_F(ListTest, AFlingDecaysByFrictionWithinItsLimit)
{
    struct Case {
        // The velocity comes out at 100 times the step: 10 gives 1000, while 25 would give 2500
        // and is held at 2000. Its sign is that of the pen's movement.
        int step_y;
        double expected;
    } const cases[] = { { -10, -1000.0 }, { -25, -2000.0 }, { 25, 2000.0 } };
    for (Case const& c : cases) {
        make_list(1000);
        if (c.step_y > 0) {
            // A downward fling needs rows above it. At the very top the same drag would overshoot,
            // and an overshot release does not fling.
            list->scroll_to_item(500);
            tick();
        }
        drag(c.step_y < 0 ? 95 : 5, 6 * c.step_y, c.step_y, 0);
        EXPECT_EQ(list->velocity(), c.expected) << c.step_y;
        double const position = list->scroll_position();
        tick();
        double const v0 = c.expected;
        // For v0 = -1000 the friction is 2009, which over a frame of 0.02 s takes off 40.18 and
        // leaves -959.82. The clamp at 0 on the next line keeps friction from reversing the
        // motion.
        double const friction = std::abs(v0) * 2.0 + 9.0;
        double const v1 = v0 < 0 ? std::min(0.0, v0 + friction * dt) : std::max(0.0, v0 - friction * dt);
        EXPECT_DOUBLE_EQ(list->velocity(), v1) << c.step_y;
        // The position moved by the old velocity (up to the rows recycled at the top).
        double const moved = list->scroll_position() - position;
        // Recycling a row at the top shifts the position by a whole row height, so the distance
        // can be compared only modulo 20.
        EXPECT_EQ(std::fmod(moved - v0 * dt, double(row_height)), 0.0) << c.step_y;
        int ticks = 0;
        // The constant 9 in the friction is what ends a fling, since a purely proportional loss
        // would only approach 0. From 2000 it takes about 150 ticks; the cap of 1000 just keeps a
        // failing test from looping forever.
        while (list->velocity() != 0.0 && ticks < 1000) {
            tick();
            ++ticks;
        }
        EXPECT_LT(ticks, 200) << c.step_y;
    }
}

TEST_F(ListTest, NoFlingAfterAPauseLongerThanTheWindow)
{
    make_list(1000);
    // Steps of 10 would fling at 1000 if the pen were lifted at once. The pause of 260 before the
    // release makes them too old to count.
    drag(95, -60, -10, 260);
    EXPECT_EQ(list->velocity(), 0.0);
    // The first tick recycles the rows that were dragged out of view. The tops are read after it,
    // so any later difference would have to come from motion.
    tick();
    Tops const at_rest = tops();
    tick(5);
    EXPECT_EQ(tops(), at_rest);
    EXPECT_EQ(list->velocity(), 0.0);
}

TEST_F(ListTest, PulledPastTheTopItResistsThenReturnsAt400PixelsASecond)
{
    make_list(1000);
    drag(30, 40, 10);
    // 10 at full follow, then 1 - 2 x overshoot / height of each move.
    EXPECT_DOUBLE_EQ(list->scroll_position(), 10 + 8 + 6.4 + 5.12);
    EXPECT_EQ(list->velocity(), 0.0) << "released overshot: no fling";
    double const pulled = list->scroll_position();
    // The pull ends at 29.52, and each tick takes off 8: 21.52, 13.52, 5.52. The fourth step would
    // pass 0 and stops exactly there.
    for (int i = 1; i <= 3; ++i) {
        tick();
        EXPECT_DOUBLE_EQ(list->scroll_position(), pulled - 8.0 * i) << i;
    }
    tick();
    EXPECT_EQ(list->scroll_position(), 0.0);

    // Half the height or more stops following.
    down(50, 10);
    // Each move of 10 closes a fifth of the gap that remains to 50, because the follow factor
    // reaches 0 at half the height. After 30 moves the position is about 49.94, close to 50 but
    // never at it.
    for (int i = 1; i <= 30; ++i)
        move(50, 10 + 10 * i);
    EXPECT_LT(list->scroll_position(), 50.0);
    EXPECT_GT(list->scroll_position(), 49.0);
}

TEST_F(ListTest, AFlingIntoTheTopSpringsBackToRest)
{
    make_list(1000);
    // Starting at item 3 leaves 60 of rows above the view, so a pull of 75 followed by a fling is
    // sure to run past the top.
    list->scroll_to_item(3);
    tick();
    drag(5, 75, 15, 0);
    ASSERT_EQ(list->velocity(), 1500.0);
    double highest = 0.0;
    for (int i = 0; i < 300; ++i) {
        tick();
        highest = std::max(highest, list->scroll_position());
    }
    EXPECT_GT(highest, 0.0) << "it overshot";
    EXPECT_LT(highest, double(view));
    EXPECT_EQ(list->scroll_position(), 0.0);
    EXPECT_EQ(list->velocity(), 0.0);
    EXPECT_EQ(list->before_index(), -1);
}

TEST_F(ListTest, APopupDuringAPressOrADragChoosesAndFlingsNothing)
{
    make_list(1000);
    down(50, 30);
    cancel();
    EXPECT_TRUE(adapter->chosen.empty());
    EXPECT_EQ(list->pressed_row(), nullptr);
    EXPECT_TRUE(row_of(1)->pen.back().cancelled);

    list->scroll_to_item(10);
    tick();
    down(50, 95);
    for (int i = 1; i <= 6; ++i)
        move(50, 95 - 25 * i);
    cancel();
    EXPECT_EQ(list->velocity(), 0.0) << "a release there would fling at 2,000 px/s";
    tick();
    EXPECT_EQ(list->velocity(), 0.0);
    EXPECT_TRUE(adapter->chosen.empty());
}

TEST_F(ListTest, AnAdapterMayResetOrDeleteTheListWhenARowIsChosen)
{
    make_list(1000);
    // The callback runs inside the release, so the list must cope with its count being replaced
    // while it is still handling the pen. The count is new at once; the rows follow on the next
    // tick.
    adapter->on_chosen = [](VListElement& list, int) { list.set_count(5); };
    down(50, 30);
    up(50, 30);
    EXPECT_EQ(list->item_count(), 5);
    tick();
    EXPECT_EQ(indices(), (std::vector<int> { 0, 1, 2, 3, 4 }));

    // Here the list is destroyed inside its own pointer handler, so it may touch none of its
    // members after telling the adapter of the choice.
    adapter->on_chosen = [this](VListElement&, int) { list.reset(); };
    down(50, 30);
    up(50, 30);
    EXPECT_EQ(list, nullptr);
}

struct DeletingListener : ButtonListener {
    void on_click(ButtonElement&, ButtonEvent const&) override
    {
        // The click is counted before the callback runs, because the callback may destroy the list
        // and with it the button that is reporting the click.
        ++clicks;
        if (on_clicked)
            on_clicked();
    }
    int clicks = 0;
    std::function<void()> on_clicked;
};

TEST_F(ListTest, ARowsOwnButtonGetsTheReleaseAsTheListsLastAct)
{
    // The list starts empty so that the row node and the binding hook are in place before the
    // first row is made. Rows made earlier would have no button bound to the listener.
    make_list(0);
    DeletingListener listener;
    adapter->node = u"RowButton";
    adapter->on_made = [&listener](FakeRow& row) {
        ButtonElement* button = nullptr;
        bind_child(button, row, u"button", &listener);
    };
    list->set_count(100);
    tick();
    down(50, 30);
    up(50, 30);
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_TRUE(adapter->chosen.empty()) << "the row's button took it";

    // The button's handler deletes the list that is passing on the release, so handing it to the
    // row has to be the last thing the list does.
    listener.on_clicked = [this] { list.reset(); };
    down(50, 30);
    up(50, 30);
    EXPECT_EQ(listener.clicks, 2);
    EXPECT_EQ(list, nullptr);
}

// An empty subclass gives the painting tests a suite name of their own while they keep the same
// fixture.
class ListPaint : public ListTest { };

TEST_F(ListPaint, RowsInTheirBandsAndTheListsChildrenAboveAndBelow)
{
    FormList made
        = make_form_list(TestNode(u"vlist", u"list").child(TestNode(u"color").colour(u"color", Colour { 0, 0, 255, 255 })), 2);
    ASSERT_NE(made.list, nullptr);
    VListElement* shown = made.list;
    Form& root = *made.root;
    // Pulled 20 down: the list's own child shows above the rows and below them.
    PenEvent press;
    press.down = true;
    press.y = 10;
    shown->on_pointer(press);
    PenEvent pull = press;
    // The move of 20 starts with no overshoot, so it is followed in full. The two rows then cover
    // 20 to 59, and the list's blue child shows in the bands on either side.
    pull.y = 30;
    shown->on_pointer_move(pull);
    RenderSurface surface(Size(view, view));
    // The surface is cleared to 0 first, so a band that nobody painted would match neither the
    // blue 0x001F nor the white 0xFFFF.
    surface.fill({}, Size(view, view), SolidFillOp(0));
    root.draw(surface, {});
    auto pixel = [&surface](int y) { return pixel_row(*surface.target(), y)[50]; };
    EXPECT_EQ(pixel(19), 0x001F);
    EXPECT_EQ(pixel(20), 0xFFFF);
    EXPECT_EQ(pixel(59), 0xFFFF);
    EXPECT_EQ(pixel(60), 0x001F);
    EXPECT_EQ(pixel(99), 0x001F);
    EXPECT_EQ(shown->row_at(Point(50, 25)).row->row_index(), 0);
    EXPECT_EQ(shown->row_at(Point(50, 25)).local, Point(50, 5));
}

} // namespace

namespace {

using namespace list_test;

TEST_F(ListTest, AtMostFourRowsGrowAtOnceNearestTheAnchorFirst)
{
    struct Case {
        char const* what;
        int press_y;
        int inserted_at;
        std::vector<int> expected;
        int anchor, anchor_top;
    } const cases[] = {
        { "the anchor above the gap", 50, 3, { 0, 1, 2, 3, 4, 5, 6, 9, 10 }, 2, 40 },
        { "the anchor below the gap", 90, 1, { 0, 3, 4, 5, 6, 7, 8, 9, 10 }, 10, 80 },
    };
    for (Case const& c : cases) {
        make_list(1000);
        down(50, c.press_y);
        // Each insertion at the same index pushes the earlier ones down. With the press on row 2
        // the new items are 3 to 8; 3 to 6 get rows and 7 and 8 are left out. With the press on
        // row 4, which becomes 10, the new items are 1 to 6 and 1 and 2 are left out.
        for (int i = 0; i < 6; ++i)
            list->insert_item(c.inserted_at);
        ASSERT_EQ(list->pressed_row()->row_index(), c.anchor) << c.what;
        tick();
        EXPECT_EQ(list->animating_rows(), 4) << c.what;
        EXPECT_EQ(indices(), c.expected) << c.what;
        for (int i = 0; i < 8; ++i) {
            tick();
            EXPECT_LE(list->animating_rows(), 4) << c.what;
            ASSERT_NE(row_of(c.anchor), nullptr) << c.what;
            // Both expected tops are nonzero, so an anchor missing from the tops would fail the
            // check instead of passing on this default.
            int top = 0;
            for (auto const& [index, y] : tops()) {
                if (index == c.anchor)
                    top = y;
            }
            EXPECT_EQ(top, c.anchor_top) << c.what << " tick " << i;
        }
    }
}

TEST_F(ListTest, FrictionIsFiveTimesStrongerWhileThePenRestsOffAnyRow)
{
    make_list(1000);
    drag(95, -150, -25, 0);
    ASSERT_EQ(list->velocity(), -2000.0);
    down(50, 50); // during the fling: no row is pressed
    ASSERT_EQ(list->pressed_row(), nullptr);
    tick();
    // The usual friction of 4009 becomes 20045, which takes off 400.9 in one frame and leaves
    // -1599.1.
    EXPECT_DOUBLE_EQ(list->velocity(), -2000.0 + (2000.0 * 2.0 + 9.0) * 5.0 * dt);
}

TEST_F(ListTest, PenPointsTruncateWherePaintingFloors)
{
    // Three rows pulled up past the bottom: each move follows at 1 - 2 x overshoot / height.
    make_list(3);
    down(50, 50);
    // Three rows reach only 60, so the list already counts as 40 short of the bottom. This first
    // move follows at 1 - 0.8 = 0.2 and gives -2; the next follows at 0.16 and gives -3.6.
    move(50, 40);
    move(50, 30);
    ASSERT_DOUBLE_EQ(list->scroll_position(), -2.0 - 10.0 * (1.0 - 2.0 * 42.0 / view));
    // Painting puts row 1 at floor(-3.6) + 20 = 16; the pen finds it from trunc(-3.6) + 20 = 17.
    EXPECT_EQ(list->row_at(Point(10, 16)).row->row_index(), 0);
    EXPECT_EQ(list->row_at(Point(10, 17)).row->row_index(), 1);
    EXPECT_EQ(list->row_at(Point(10, 17)).local, Point(10, 0));
    EXPECT_EQ(list->row_at(Point(10, 57)).row, nullptr) << "below the last row";
}

class GrowingList : public ListTest {
protected:
    void SetUp() override
    {
        make_list(0);
        TestNode form(u"node", u"form");
        TestNode vlist(u"vlist", u"list");
        vlist.integer(u"grow", 1).point(u"scroll_border_min", 0, 3).point(u"scroll_border_max", 0, 5);
        form.child(vlist);
        skin = load({ { u"Form", form }, { u"Row", row_node() } });
        rows = std::make_unique<FakeAdapter>(*skin);
        // A fatal failure here leaves SetUp early and the test body is not run, so the null list
        // pointer is never used.
        ASSERT_TRUE(root.bind_to_node(*skin, u"Form"));
        grown = find_child_as<VListElement>(root, u"list");
        grown->set_adapter(rows.get());
    }
    // Placing is left to the test, which can set the count before the form gets its size.
    void place()
    {
        root.place_x(0, view);
        root.place_y(0, view);
    }

    // Members are destroyed in reverse order, so the form and the list inside it go first, while
    // the adapter and the skin they were set up with still exist. The raw list pointer is valid
    // only as long as the form.
    std::unique_ptr<PropertiesImpl> skin;
    std::unique_ptr<FakeAdapter> rows;
    Form root;
    VListElement* grown = nullptr;
};

TEST_F(GrowingList, ItsMeasureFollowsTheContentAndItNeverOvershoots)
{
    grown->set_count(2);
    place();
    grown->tick(dt);
    // The borders of 3 and 5 add 8 to the rows: 40 + 8 = 48, and 68 once the third row has grown.
    // The minimum is the borders alone.
    EXPECT_EQ(grown->cached_measure_y().preferred, 2 * row_height + 8);
    EXPECT_EQ(grown->cached_measure_y().minimum, 8);
    grown->insert_item(2);
    for (int i = 0; i < 7; ++i)
        grown->tick(dt);
    EXPECT_EQ(grown->cached_measure_y().preferred, 3 * row_height + 8);
    // Pulled down at the top and up past the bottom, it stays at its top border.
    PenEvent pen;
    pen.down = true;
    pen.y = 10;
    grown->on_pointer(pen);
    // These points lie 30 and 60 below the press, level with it and 50 above it. All the content
    // fits, so the position stays at the top border of 3 and there is nothing to fling.
    for (int y : { 40, 70, 10, -40 }) {
        pen.y = y;
        grown->on_pointer_move(pen);
        EXPECT_EQ(grown->scroll_position(), 3.0) << y;
    }
    pen.down = false;
    grown->on_pointer(pen);
    EXPECT_EQ(grown->velocity(), 0.0);
}

} // namespace

namespace {

using namespace list_test;

TEST_F(ListTest, RefreshingRebindsOnlyRealisedRows)
{
    make_list(1000);
    adapter->binds.clear();
    list->refresh_item(2);
    // Items 5 and -1 have no row, so the adapter is not called for them. Item 5 would be bound
    // when its row is made.
    list->refresh_item(5);
    list->refresh_item(-1);
    EXPECT_EQ(adapter->binds, (std::vector<std::pair<int, int>> { { 2, 0 } }));
    adapter->binds.clear();
    list->remove_item(1); // a shrinking row is not rebound
    list->refresh_all();
    // The removed row has index -1 and is skipped. The four others are already renumbered 0 to 3,
    // and without a tick no fifth row has been added yet.
    EXPECT_EQ(adapter->binds, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }));
}

TEST_F(ListTest, TheVisibleFractionCountsItemsAboveAndBelow)
{
    // Starting from -1 shows that both results are written even for an empty list, which reports
    // the full range 0 to 1 and so avoids dividing by a count of 0.
    double start = -1, end = -1;
    make_list(0);
    list->visible_fraction(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0.0, 1.0));
    make_list(1000);
    list->visible_fraction(start, end);
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(end, 5.0 / 1000);
    list->scroll_to_item(10);
    tick();
    list->visible_fraction(start, end);
    EXPECT_DOUBLE_EQ(start, 10.0 / 1000);
    EXPECT_DOUBLE_EQ(end, 15.0 / 1000);
    // Half a row hidden at the top counts as half an item above.
    drag(90, -10, -10);
    tick();
    list->visible_fraction(start, end);
    // Ten items lie wholly above and 10 of row 10's 20 are hidden, which makes 10.5 items.
    EXPECT_DOUBLE_EQ(start, 10.5 / 1000);
}

} // namespace
