// Tables sharing their length by measure and ratio, on both axes.
#include "toolkit/skin/element_test_support.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/table_element.h>
#include <toolkit/controls/table_shares.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace skin_test;

// A child of fixed measure on both axes: preferred its design size, minimum "test_min".
class MeasuredElement : public Element {
public:
    // The node type "measured" is registered with this function, so binding a skin with such nodes
    // makes elements of this class.
    static std::unique_ptr<Element> create() { return std::make_unique<MeasuredElement>(); }
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override
    {
        // The base loads first: design_size(), which both measures report as the preferred length,
        // is not set here but comes from it.
        Element::load(properties, node);
        minimum = properties.get_int(node, u"test_min", 0);
    }
    void measure_x(Measure& m) override { m = { design_size().x, minimum }; }
    void measure_y(Measure& m) override { m = { design_size().y, minimum }; }
    std::int32_t minimum = 0;
};

// The design size is the same on x and y, so one cell gives the same numbers in a horizontal and a
// vertical table.
TestNode cell(std::u16string const& id, std::int16_t preferred, std::int16_t minimum)
{
    TestNode node(u"measured", id);
    node.point(u"design_size", preferred, preferred).integer(u"test_min", minimum);
    return node;
}

std::vector<std::int64_t> shares(std::vector<TableCell> const& cells, std::int64_t available)
{
    return table_shares(cells, available);
}

TEST(TableShares, ThePartsNumbers)
{
    // The cells below prefer 40, 40 and 10, together 90, and need at least 20, 40 and 10, together
    // 70. From 90 up, a ratio r above 0 adds extra * r / N to the preferred size; with no such
    // ratio the extra stays unused. From 70 to 90 the children start at their minimums and share
    // what is left. Under 70 the minimums are scaled: at 50 they give 50 * 20 / 70 = 14 and 50 *
    // 40 / 70 = 28, rounded down, and the last child gets the remaining 8.
    struct Case {
        std::int64_t available;
        std::vector<std::int32_t> ratios;
        std::vector<std::int64_t> expected;
    } const cases[] = {
        // Every child at its preferred size, the 10 left over by ratio.
        { 100, { 0, 1, 0 }, { 40, 50, 10 } },
        { 100, { 0, 0, 0 }, { 40, 40, 10 } },
        { 100, { 1, 1, 0 }, { 45, 45, 10 } },
        // N counts the children with a ratio, not the ratios' sum: 2 and 1 give 2 / 2 and 1 / 2.
        { 100, { 2, 1, 0 }, { 50, 45, 10 } },
        { 100, { -5, 1, 0 }, { 40, 50, 10 } },
        // Only the first child can grow: it gets all of give = 80 - 70.
        { 80, { 0, 1, 0 }, { 30, 40, 10 } },
        // Not even the minimums fit: scaled, adding up to the room.
        { 50, { 0, 1, 0 }, { 14, 28, 8 } },
        { 1, { 0, 0, 0 }, { 0, 0, 1 } },
        { 0, { 1, 1, 1 }, { 0, 0, 0 } },
        { -7, { 1, 1, 1 }, { 0, 0, 0 } },
    };
    for (Case const& c : cases) {
        std::vector<TableCell> cells { { { 40, 20 }, c.ratios[0] }, { { 40, 40 }, c.ratios[1] }, { { 10, 10 }, c.ratios[2] } };
        // The label is the available length alone, so among the cases at 100 only the printed
        // shares tell which one failed.
        EXPECT_EQ(shares(cells, c.available), c.expected) << c.available;
    }
}

TEST(TableShares, GrowingPassesGiveTheExcessOfCappedChildrenToTheOthers)
{
    // give = 30 over two growing children: 15 each, but the first has room for 5 only.
    std::vector<TableCell> cells { { { 15, 10 }, 0 }, { { 100, 10 }, 0 } };
    // The first child takes 5 of its 15 and stops at its preferred 15. The 10 it cannot use go to
    // the second: 10 + 15 + 10 = 35, and the two fill the 50.
    EXPECT_EQ(shares(cells, 50), (std::vector<std::int64_t> { 15, 35 }));
    // Ratios above 1 give out more than the extra, even at the largest values, without overflow.
    std::int64_t const m = INT32_MAX;
    std::vector<TableCell> huge { { { 0, 0 }, INT32_MAX }, { { 0, 0 }, INT32_MAX } };
    // m is 64 bits wide, so m * m, about 4.6e18, still fits. It is odd, so the halves differ: the
    // first is rounded down and the second is the rest of the whole, one more.
    EXPECT_EQ(shares(huge, m), (std::vector<std::int64_t> { m * m / 2, m * m - m * m / 2 }));
}

class Tables : public SkinTreeTest { };

TEST_F(Tables, WidthsAt100And80And50OnBothAxes)
{
    ScopedNodeType const measured(u"measured", &MeasuredElement::create);
    for (bool vertical : { false, true }) {
        TestNode table(vertical ? u"vtable" : u"htable", u"table");
        table.child(cell(u"a", 40, 20)).child(cell(u"b", 40, 40).integer(u"table_ratio", 1)).child(cell(u"c", 10, 10));
        auto properties = load({ { u"Form", TestNode(u"node", u"form").child(table) } });
        Form form;
        ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
        auto* t = find_child_as<TableElement>(form, u"table");
        ASSERT_NE(t, nullptr);
        // The list holds one entry for each child, in child order, with 0 for a child that names
        // no ratio.
        EXPECT_EQ(t->ratios(), (std::vector<std::int32_t> { 0, 1, 0 }));
        Measure const m = vertical ? t->cached_measure_y() : t->cached_measure_x();
        EXPECT_EQ(m.preferred, 90);
        EXPECT_EQ(m.minimum, 70);
        // One length for each rule: extra room, less than preferred, less than the minimums. The
        // same form is placed again each time, so a result must not depend on the placement before
        // it.
        for (auto const& [length, sizes] : std::vector<std::pair<int, std::vector<int>>> {
                 { 100, { 40, 50, 10 } }, { 80, { 30, 40, 10 } }, { 50, { 14, 28, 8 } } }) {
            form.place_x(0, vertical ? 30 : length);
            form.place_y(0, vertical ? length : 30);
            // Children follow each other without gaps, so each starts at the sum of the sizes
            // before it: 0, 40 and 90 at length 100.
            int position = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                Element& c = *t->child(i);
                EXPECT_EQ(vertical ? c.height() : c.width(), sizes[i]) << vertical << " " << length << " " << i;
                EXPECT_EQ(vertical ? c.y() : c.x(), position) << vertical << " " << length << " " << i;
                // Across the table a child fills the whole 30, whatever its design size of 40 or
                // 10 says.
                EXPECT_EQ(vertical ? c.width() : c.height(), 30) << "across: its own anchor";
                position += sizes[i];
            }
        }
    }
}

TEST_F(Tables, AHiddenChildTakesNoRoomAndShowingItMeasuresAgain)
{
    TestNode table(u"htable", u"table");
    table.child(TestNode(u"node", u"a").point(u"design_size", 30, 0).point(u"border_min", 5, 0));
    table.child(TestNode(u"node", u"b").point(u"design_size", 30, 0));
    table.child(TestNode(u"node", u"c").point(u"design_size", 30, 0).integer(u"table_ratio", 1));
    auto properties = load({ { u"Form", TestNode(u"node", u"form").child(table) } });
    Form form;
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    auto* t = find_child_as<TableElement>(form, u"table");
    form.place_x(0, 120);
    form.place_y(0, 10);
    EXPECT_EQ(t->child(0)->x(), 5);
    EXPECT_EQ(t->child(1)->x(), 35);
    EXPECT_EQ(t->child(2)->x(), 65);
    // The table prefers 5 + 30 + 30 + 30 = 95, the 5 being the border of the first child. The 25
    // left of 120 go to the one child with a ratio: 30 + 25 = 55.
    EXPECT_EQ(t->child(2)->width(), 55) << "the extra by ratio";
    EXPECT_EQ(t->cached_measure_x().preferred, 95);

    // Hiding takes 30 off the preferred length at once. The form is then placed again before
    // positions are read: the last child moves up to 35 and grows to 30 + 55 = 85.
    t->child(1)->set_visible(false);
    EXPECT_EQ(t->cached_measure_x().preferred, 65) << "hiding measures the table again";
    form.place_x(0, 120);
    form.place_y(0, 10);
    EXPECT_EQ(t->child(2)->x(), 35);
    EXPECT_EQ(t->child(2)->width(), 85);
    EXPECT_EQ(t->child(1)->x(), 35) << "a hidden child keeps its place";
    EXPECT_EQ(t->child(1)->width(), 30);

    // Borders larger than the table: every visible child gets nothing, at the table's start.
    form.place_x(0, 4);
    form.place_y(0, 10);
    EXPECT_EQ(t->child(0)->width(), 0);
    // The border of 5 does not fit into 4, so the last child starts at 0 and not behind the border
    // at 5.
    EXPECT_EQ(t->child(2)->x(), 0);
}

TEST_F(Tables, RatiosFollowTheChildrenWhenOneGoes)
{
    TestNode table(u"vtable", u"table");
    for (int ratio : { 1, 2, 3 })
        table.child(TestNode(u"node").integer(u"table_ratio", ratio));
    auto properties = load({ { u"Form", TestNode(u"node", u"form").child(table) } });
    Form form;
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    auto* t = find_child_as<TableElement>(form, u"table");
    // The child is deleted directly, not through a call on the table. Its entry must go with it:
    // if the ratios kept their places, the last child would now read 2 instead of 3.
    delete t->child(1);
    EXPECT_EQ(t->ratios(), (std::vector<std::int32_t> { 1, 3 }));
    // A rebuild starts the ratios afresh.
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    // Binding again replaces the tree, so the old table pointer must not be used and the table is
    // looked up anew.
    t = find_child_as<TableElement>(form, u"table");
    EXPECT_EQ(t->ratios(), (std::vector<std::int32_t> { 1, 2, 3 }));
}

} // namespace

namespace {

using namespace skin_test;

// Binds the form again when told of a new size, once: the table or progress element laying out
// its children is deleted under its walk.
struct RebindingListener : ElementListener {
    void on_resized_x(Element&, std::int32_t) override { rebind(); }
    void on_resized_y(Element&, std::int32_t) override { rebind(); }
    void rebind()
    {
        if (done)
            return;
        // Set before the bind, so that a size notice arriving while the tree is rebuilt cannot
        // start another rebuild.
        done = true;
        form->bind_to_node(*properties, u"Form");
    }
    // Both pointers are borrowed and must be set before the first notice arrives; rebind() does
    // not check them for null.
    Form* form = nullptr;
    PropertiesImpl const* properties = nullptr;
    bool done = false;
};

class ControlLayouts : public SkinTreeTest { };

TEST_F(ControlLayouts, AResizeListenerThatRebuildsTheTreeEndsTheWalk)
{
    for (char16_t const* type : { u"htable", u"vtable", u"progress" }) {
        TestNode parent(type, u"parent");
        parent.child(TestNode(u"node", u"first").point(u"design_size", 10, 10));
        // A second child leaves the walk something to do after the first one's notice, which is
        // when it would touch deleted elements.
        parent.child(TestNode(u"node", u"#line").point(u"design_size", 10, 10));
        auto properties = load({ { u"Form", TestNode(u"node", u"form").child(parent) } });
        Form form;
        ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
        RebindingListener listener;
        listener.form = &form;
        listener.properties = properties.get();
        // The listener hangs on the first tree's element. The rebuilt "first" has none, so the
        // second placement below runs undisturbed.
        form.find_child(u"first")->set_resize_listener(&listener);
        form.place_x(0, 100);
        form.place_y(0, 100);
        EXPECT_TRUE(listener.done);
        form.place_x(0, 120);
        form.place_y(0, 120);
        // The element is looked up again because the old one is gone. Only the horizontal table
        // shares out the width, leaving the child its preferred 10; in the other two it spans all
        // 120.
        EXPECT_EQ(form.find_child(u"first")->width(), std::u16string(type) == u"htable" ? 10 : 120) << "the new tree is laid out";
    }
}

} // namespace
