/*
 * Builds the skins, lists and pen input that the list tests share, and reads back which rows are
 * realised and where. make_list() has to run first, since the pen and query helpers work on the
 * list it creates; make_form_list() calls it itself and returns a second, separate list inside a
 * form. Pen events take their times from one running clock that each of them advances, and drag()
 * is composed of the single pen steps.
 */
#include "vlist_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace list_test {

using skin_test::TestNode;

TestNode ListTest::row_node() const
{
    TestNode row(u"node", u"row");
    row.point(u"design_size", 0, row_height);
    row.child(TestNode(u"node", u"#vlist_normal")).child(TestNode(u"node", u"#vlist_pressed"));
    row.child(TestNode(u"node", u"#vlist_selected"));
    row.child(TestNode(u"color").colour(u"color", Colour { 255, 255, 255, 255 }));
    return row;
}

void ListTest::make_list(int count, int dpi)
{
    device::set_config("dpi", std::to_string(dpi));
    // The same row plus a button; a test chooses between the two by the adapter's node name.
    TestNode with_button = row_node();
    with_button.child(TestNode(u"button", u"button"));
    properties = load({ { u"Row", row_node() }, { u"RowButton", with_button } });
    // The adapter keeps a reference to the properties, so they are loaded before it is made.
    adapter = std::make_unique<FakeAdapter>(*properties);
    list = std::make_unique<VListElement>();
    list->place_x(0, view);
    list->place_y(0, view);
    list->set_adapter(adapter.get());
    list->set_count(count);
    tick();
}

FormList ListTest::make_form_list(TestNode const& vlist, int count, int form_height)
{
    // Puts the dpi back to the default before binding creates the form's list, and leaves the
    // fixture's own list empty. The pen helpers and tick() still act on that one, not on the
    // returned list.
    make_list(0);
    TestNode form(u"node", u"form");
    form.child(vlist);
    FormList made;
    made.skin = load({ { u"Form", form }, { u"Row", row_node() } });
    made.rows = std::make_unique<FakeAdapter>(*made.skin);
    made.root = std::make_unique<Form>();
    EXPECT_TRUE(made.root->bind_to_node(*made.skin, u"Form"));
    made.list = find_child_as<VListElement>(*made.root, u"list");
    // The vlist node must carry the id "list". Otherwise the result comes back with a null list,
    // which callers check before use.
    if (!made.list) {
        ADD_FAILURE() << "no list in the form";
        return made;
    }
    made.list->set_adapter(made.rows.get());
    made.list->set_count(count);
    made.root->place_x(0, view);
    made.root->place_y(0, form_height);
    made.list->tick(dt);
    return made;
}

PenEvent ListTest::pen_at(int x, int y, bool down, int step_ms)
{
    time += step_ms;
    PenEvent event;
    event.x = x;
    event.y = y;
    event.time = time;
    event.down = down;
    return event;
}

void ListTest::down(int x, int y) { list->on_pointer(pen_at(x, y, true, 10)); }

void ListTest::move(int x, int y, int step_ms) { list->on_pointer_move(pen_at(x, y, true, step_ms)); }

void ListTest::up(int x, int y, int step_ms) { list->on_pointer(pen_at(x, y, false, step_ms)); }

void ListTest::cancel()
{
    // Built without pen_at(), so a cancel does not advance the clock.
    PenEvent event;
    event.cancelled = true;
    list->on_pointer(event);
}

void ListTest::drag(int y, int dy, int step_y, int release_ms)
{
    down(50, y);
    int at = y;
    while (at != y + dy) {
        // The last step is shortened to land exactly on y + dy: 40 in steps of 15 moves 15, 15 and
        // 10. step_y needs the sign of dy and must not be 0, or the loop does not end; dy = 0
        // sends just a press and a release.
        at += std::abs(y + dy - at) < std::abs(step_y) ? y + dy - at : step_y;
        move(50, at);
    }
    up(50, at, release_ms);
}

std::vector<std::pair<int, int>> ListTest::tops() const
{
    std::vector<std::pair<int, int>> out;
    // The start and each height are cut to whole pixels separately, so a row grown to 7.9 moves
    // the next one down by 7.
    int y = int(std::trunc(list->scroll_position()));
    for (auto const& row : list->rows()) {
        out.emplace_back(row->row_index(), y);
        y += int(row->animated_height());
    }
    return out;
}

std::vector<int> ListTest::indices() const
{
    std::vector<int> out;
    for (auto const& row : list->rows())
        out.push_back(row->row_index());
    return out;
}

// Returns null when the item has no realised row. The cast holds because FakeAdapter creates
// nothing but FakeRow, and the list keeps ownership.
FakeRow* ListTest::row_of(int index) const
{
    for (auto const& row : list->rows()) {
        if (row->row_index() == index)
            return static_cast<FakeRow*>(row.get());
    }
    return nullptr;
}

} // namespace list_test
