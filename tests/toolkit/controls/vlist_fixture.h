// A kinetic list over a fake adapter: rows 20 pixels high bound to a test skin's "Row" node, a view
// of 100 x 100 at (0, 0), a fixed frame time, and pen events at chosen times.
#pragma once

#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/vlist_element.h>
#include <toolkit/skin/form.h>

#include <device/control.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace list_test {

constexpr int row_height = 20;
constexpr int view = 100;
constexpr double dt = 0.02;

class FakeRow : public ListRow {
public:
    explicit FakeRow(std::vector<std::pair<int, int>>& binds)
        : m_binds(binds)
    {
    }
    void bind_row(VListElement&, int fresh) override { m_binds.emplace_back(row_index(), fresh); }
    bool on_pointer(PenEvent const& event) override
    {
        pen.push_back(event);
        return ListRow::on_pointer(event);
    }
    std::vector<PenEvent> pen;

private:
    std::vector<std::pair<int, int>>& m_binds;
};

class FakeAdapter : public ListAdapter {
public:
    explicit FakeAdapter(PropertiesImpl const& properties)
        : m_properties(properties)
    {
    }
    std::unique_ptr<ListRow> create_row(VListElement&, int index) override
    {
        created.push_back(index);
        if (refuse_all || refused.count(index))
            return nullptr;
        auto row = std::make_unique<FakeRow>(binds);
        row->bind_to_node(m_properties, node);
        if (on_made)
            on_made(*row);
        return row;
    }
    void row_chosen(VListElement& list, int index) override
    {
        chosen.push_back(index);
        if (on_chosen)
            on_chosen(list, index);
    }

    std::u16string node = u"Row";
    std::set<int> refused;
    bool refuse_all = false;
    std::vector<int> created;
    std::vector<int> chosen;
    std::vector<std::pair<int, int>> binds; // (index, fresh)
    std::function<void(VListElement&, int)> on_chosen;
    std::function<void(FakeRow&)> on_made;

private:
    PropertiesImpl const& m_properties;
};

// A list bound from a skin: the "Form" node holding the vlist node (id "list"), over its own
// adapter of "Row" rows.
struct FormList {
    std::unique_ptr<PropertiesImpl> skin;
    std::unique_ptr<FakeAdapter> rows;
    std::unique_ptr<Form> root;
    VListElement* list = nullptr;
};

class ListTest : public skin_test::SkinTreeTest {
protected:
    // The device's dpi decides the drag threshold (the tracker reads it when the list is made).
    void make_list(int count, int dpi = 96);
    skin_test::TestNode row_node() const;
    // The form placed at (0, 0) in view x form_height, the list given count items and one tick.
    FormList make_form_list(skin_test::TestNode const& vlist, int count, int form_height = view);

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            list->tick(dt);
    }
    // Pen events at the list's time, which each event moves on by step_ms.
    void down(int x, int y);
    void move(int x, int y, int step_ms = 10);
    void up(int x, int y, int step_ms = 10);
    void cancel();
    PenEvent pen_at(int x, int y, bool down, int step_ms);
    // Presses at y, moves by dy in steps of step_y pixels every 10 ms and releases release_ms
    // after the last move, no tick between. By default the pause leaves no fling.
    void drag(int y, int dy, int step_y, int release_ms = 300);

    // (item, top in list coordinates) of every realised row.
    std::vector<std::pair<int, int>> tops() const;
    std::vector<int> indices() const;
    FakeRow* row_of(int index) const;

    std::unique_ptr<PropertiesImpl> properties;
    std::unique_ptr<FakeAdapter> adapter;
    std::unique_ptr<VListElement> list;
    int time = 1000;
};

} // namespace list_test
