#include "element_test_support.h"
#include "foundation/platform_test_log.h"
#include "test_skin.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/graphics/transition_kinds.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/node_registry.h>
#include <toolkit/skin/node_types.h>
#include <toolkit/skin/skin_exceptions.h>

#include <gtest/gtest.h>

namespace {

using namespace skin_test;

class ElementTree : public SkinTreeTest {
protected:
    ScopedNodeType recorders { u"recorder", &create_recorder };
};

TEST_F(ElementTree, LoadReadsTheAttributesAndBuildsTheChildren)
{
    TestNode form(u"node", u"form");
    form.str(u"anchor_x", u"MAX_SIDE").str(u"anchor_y", u"center").str(u"visibility_animation", u"scale");
    form.point(u"border_min", 1, 2).point(u"design_size", 30, 40).point(u"border_max", -3, 4);
    form.child(TestNode(u"node", u"a")).child(TestNode(u"text", u"b")).child(TestNode(u"node"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    EXPECT_EQ(root.id(), u"form");
    EXPECT_EQ(root.anchor_x(), layout_max_side);
    EXPECT_EQ(root.anchor_y(), layout_both_side) << "keywords match with case";
    EXPECT_EQ(root.border_min(), Point(1, 2));
    EXPECT_EQ(root.design_size(), Point(30, 40));
    EXPECT_EQ(root.border_max(), Point(-3, 4));
    EXPECT_NE(dynamic_cast<ScaleTransition const*>(root.visibility_animation()), nullptr);
    ASSERT_EQ(root.child_count(), 3u);
    EXPECT_EQ(root.child(0)->id(), u"a");
    EXPECT_NE(dynamic_cast<TextElement*>(root.child(1)), nullptr);
    EXPECT_EQ(root.child(2)->id(), u"");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(root.child(i)->parent(), &root);
}

TEST_F(ElementTree, EmptyPointAndIntegerTablesKeepTheCurrentValues)
{
    TestNode with(u"node", u"with");
    with.point(u"design_size", 5, 6).integer(u"cache", 1).str(u"visibility_animation", u"left");
    TestNode other_ints(u"node", u"ints");
    other_ints.integer(u"something", 1).point(u"border_max", 1, 1);
    auto properties = load({ { u"With", with }, { u"Without", TestNode(u"node", u"without") }, { u"Ints", other_ints } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"With"));
    ASSERT_TRUE(root.cache());
    ASSERT_TRUE(root.bind_to_node(*properties, u"Without"));
    EXPECT_EQ(root.id(), u"without");
    EXPECT_EQ(root.design_size(), Point(5, 6));
    EXPECT_TRUE(root.cache());
    EXPECT_NE(root.cache_op(), nullptr);
    EXPECT_NE(dynamic_cast<SlideTransition const*>(root.visibility_animation()), nullptr) << "no name keeps it";
    // Tables that are not empty set every value they lack to its default.
    ASSERT_TRUE(root.bind_to_node(*properties, u"Ints"));
    EXPECT_FALSE(root.cache());
    EXPECT_EQ(root.design_size(), Point(0, 0));
    EXPECT_EQ(root.border_max(), Point(1, 1));
}

TEST_F(ElementTree, CacheOperatorsAndUnknownAnimations)
{
    TestNode plain(u"node");
    plain.integer(u"cache", 1);
    TestNode half(u"node");
    half.integer(u"cache", 1).integer(u"cache_alpha", 128).str(u"visibility_animation", u"Scale");
    auto properties = load({ { u"Plain", plain }, { u"Half", half } });
    Form a;
    ASSERT_TRUE(a.bind_to_node(*properties, u"Plain"));
    EXPECT_NE(dynamic_cast<CopySpanOp const*>(a.cache_op()), nullptr);
    Form b;
    ASSERT_TRUE(b.bind_to_node(*properties, u"Half"));
    auto const* alpha = dynamic_cast<AlphaSpanOp const*>(b.cache_op());
    ASSERT_NE(alpha, nullptr);
    EXPECT_NE(dynamic_cast<HalfSpanOp const*>(&alpha->delegate()), nullptr);
    EXPECT_EQ(b.visibility_animation(), nullptr) << "transition names match with case";
}

TEST_F(ElementTree, FindChildLooksAtDirectChildrenFirst)
{
    TestNode first(u"node", u"first");
    first.child(TestNode(u"node", u"target").str(u"anchor_x", u"MIN_SIDE"));
    TestNode form(u"node");
    form.child(first).child(TestNode(u"node", u"target").str(u"anchor_x", u"CENTER"));
    form.child(TestNode(u"node", u"third").child(TestNode(u"node", u"deep")));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    Element* target = root.find_child(u"target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->anchor_x(), layout_center);
    EXPECT_EQ(target->parent(), &root);
    ASSERT_NE(root.find_child(u"deep"), nullptr);
    EXPECT_EQ(root.find_child(u"deep")->parent()->id(), u"third");
    EXPECT_EQ(root.find_child(u"absent"), nullptr);
}

TEST_F(ElementTree, BindingToAMissingNodeKeepsTheChildren)
{
    auto properties = load({ { u"Form", TestNode(u"node", u"form").child(TestNode(u"node", u"kept")) } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    EXPECT_FALSE(root.bind_to_node(*properties, u"FormMissing"));
    ASSERT_EQ(root.child_count(), 1u);
    EXPECT_EQ(root.child(0)->id(), u"kept");
    // Binding again replaces the children.
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    EXPECT_EQ(root.child_count(), 1u);
}

TEST_F(ElementTree, TypeNamesMatchExactly)
{
    struct Case {
        TestNode child;
        std::u16string type;
        bool unregistered;
    } const cases[] = {
        { TestNode(u"Node"), u"Node", false },
        { TestNode(u""), u"", false },
        { TestNode(u"clip"), u"clip", true },
    };
    for (auto const& c : cases) {
        if (c.unregistered)
            unregister_node_type(c.type);
        auto properties = load({ { u"Form", TestNode().child(TestNode(u"node", u"before")).child(c.child) } });
        Form root;
        try {
            root.bind_to_node(*properties, u"Form");
            ADD_FAILURE() << "no exception";
        } catch (tolvar::NodeNotRegistered const& e) {
            EXPECT_EQ(e.type, c.type);
        }
        // The child built before the failure is owned (and deleted) by the element.
        EXPECT_EQ(root.child_count(), 1u);
    }
}

TEST(NodeRegistry, RegistrationTwiceThrowsAndKeepsTheFirst)
{
    BuiltinNodeTypes types;
    try {
        BuiltinNodeTypes again;
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeAlreadyRegistered const& e) {
        EXPECT_EQ(e.type, u"node");
    }
    EXPECT_NE(dynamic_cast<TextElement*>(create_node(u"text").get()), nullptr) << "the first registration stays";
    EXPECT_THROW(register_node_type(u"text", &create_recorder), tolvar::NodeAlreadyRegistered);
    EXPECT_NE(dynamic_cast<TextElement*>(create_node(u"text").get()), nullptr);
    unregister_node_type(u"absent");
}

TEST(NodeRegistry, UnregisteredTypesAreNotCreated)
{
    std::unique_ptr<Element> survivor;
    {
        BuiltinNodeTypes types;
        survivor = create_node(u"text");
    }
    try {
        create_node(u"text");
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeNotRegistered const& e) {
        EXPECT_EQ(e.type, u"text");
    }
    // Made while registered, still valid.
    static_cast<TextElement&>(*survivor).set_text(u"still here");
    EXPECT_EQ(static_cast<TextElement&>(*survivor).text(), u"still here");
}

TEST(NodeRegistry, TheBuiltInNamesInOrder)
{
    ASSERT_EQ(std::size(builtin_node_type_names), 14u);
    EXPECT_EQ(builtin_node_type_names[0], u"node");
    EXPECT_EQ(builtin_node_type_names[1], u"text");
    EXPECT_EQ(builtin_node_type_names[13], u"richtext");
    for (std::u16string_view name : transition_names)
        EXPECT_NE(create_transition(std::u16string(name)), nullptr);
}

// Layout.

TEST_F(ElementTree, PlacingAgainWithTheSameValuesDoesNothing)
{
    TestNode deep(u"node", u"deep");
    deep.str(u"anchor_x", u"MIN_SIDE").str(u"anchor_y", u"MIN_SIDE").point(u"design_size", 10, 10);
    auto properties = load({ { u"Form", TestNode().child(TestNode(u"node", u"middle").child(deep)) } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    ResizeCounter on_root;
    ResizeCounter on_deep;
    root.set_resize_listener(&on_root);
    Element& deep_child = *root.find_child(u"deep");
    deep_child.set_resize_listener(&on_deep);
    root.place_x(0, 100);
    root.place_y(0, 80);
    EXPECT_EQ(on_root.widths, std::vector<std::int32_t> { 100 });
    EXPECT_EQ(on_deep.widths, std::vector<std::int32_t> { 10 });
    EXPECT_FALSE(root.layout_stale());
    root.place_x(0, 100);
    root.place_y(0, 80);
    EXPECT_EQ(on_root.widths.size(), 1u);
    EXPECT_EQ(on_root.heights.size(), 1u);

    // A change deep down reaches that child at the next placement of the root.
    deep_child.set_design_size({ 25, 10 });
    EXPECT_TRUE(root.layout_stale());
    root.place_x(0, 100);
    root.place_y(0, 80);
    EXPECT_EQ(on_deep.widths, (std::vector<std::int32_t> { 10, 25 }));
    EXPECT_EQ(deep_child.width(), 25);
    deep_child.set_design_size({ 25, 10 });
    EXPECT_FALSE(root.layout_stale()) << "an unchanged value marks nothing";
}

TEST_F(ElementTree, NoSizeChildrenDoNotEnlargeTheParent)
{
    TestNode form;
    form.point(u"design_size", 20, 20);
    for (char16_t const* kind : { u"MIN_SIDE_NO_SIZE", u"MAX_SIDE_NO_SIZE", u"CENTER_NO_SIZE" })
        form.child(TestNode().str(u"anchor_x", kind).point(u"design_size", 200, 5));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    EXPECT_EQ(root.cached_measure_x().preferred, 20);
    root.place_x(0, 50);
    root.place_y(0, 50);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(root.child(i)->width(), 200) << "kept at the preferred size";
}

// Pen and keys.

TEST_F(ElementTree, TheLaterChildTakesAPressFirstAndHoldsThePen)
{
    TestNode form;
    form.child(TestNode(u"recorder", u"under")).child(TestNode(u"recorder", u"over"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    root.place_x(0, 40);
    root.place_y(0, 40);
    auto& under = static_cast<RecordingElement&>(*root.find_child(u"under"));
    auto& over = static_cast<RecordingElement&>(*root.find_child(u"over"));
    EXPECT_TRUE(root.on_pointer(press(5, 5)));
    EXPECT_EQ(over.pen.size(), 1u);
    EXPECT_TRUE(under.pen.empty());
    EXPECT_EQ(root.pointer_capture(), &over);
    // Moves and the release go to the holder, wherever the pen is.
    PenEvent move = press(100, 100);
    EXPECT_FALSE(root.on_pointer_move(move)) << "the holder does not handle moves";
    EXPECT_TRUE(root.on_pointer(release(100, 100)));
    EXPECT_EQ(over.pen.size(), 2u);
    EXPECT_EQ(root.pointer_capture(), nullptr);
    // Outside every child: nobody takes it.
    EXPECT_FALSE(root.on_pointer(press(45, 5)));
    // A hidden child is passed over.
    over.set_visible(false);
    EXPECT_TRUE(root.on_pointer(press(5, 5)));
    EXPECT_EQ(under.pen.size(), 1u);
}

TEST_F(ElementTree, HidingSendsTheHolderOneCancelledRelease)
{
    auto properties = load({ { u"Form", TestNode().child(TestNode(u"node", u"panel").child(TestNode(u"recorder", u"leaf"))) } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    root.place_x(0, 40);
    root.place_y(0, 40);
    auto& leaf = static_cast<RecordingElement&>(*root.find_child(u"leaf"));
    ASSERT_TRUE(root.on_pointer(press(3, 3)));
    root.set_visible(false);
    ASSERT_EQ(leaf.pen.size(), 2u);
    EXPECT_FALSE(leaf.pen[1].down);
    EXPECT_TRUE(leaf.pen[1].cancelled);
    EXPECT_EQ(leaf.pen[1].x, 0);
    EXPECT_EQ(root.pointer_capture(), nullptr);
    EXPECT_EQ(root.find_child(u"panel")->pointer_capture(), nullptr);
    EXPECT_FALSE(leaf.effectively_visible());
    EXPECT_TRUE(leaf.visible());
}

TEST_F(ElementTree, KeysGoToVisibleChildrenInOrder)
{
    TestNode form;
    form.child(TestNode(u"recorder", u"a")).child(TestNode(u"recorder", u"b")).child(TestNode(u"recorder", u"c"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    auto& a = static_cast<RecordingElement&>(*root.find_child(u"a"));
    auto& b = static_cast<RecordingElement&>(*root.find_child(u"b"));
    auto& c = static_cast<RecordingElement&>(*root.find_child(u"c"));
    b.take_keys = true;
    a.set_visible(false);
    EXPECT_TRUE(root.on_key(KeyEvent { key_enter, true, true }));
    EXPECT_TRUE(a.keys.empty());
    EXPECT_EQ(b.keys.size(), 1u);
    EXPECT_TRUE(c.keys.empty());
    b.take_keys = false;
    EXPECT_FALSE(root.on_key(KeyEvent { key_up, true, true }));
    EXPECT_EQ(c.keys.size(), 1u);
    EXPECT_FALSE(root.on_char(u"x"));
}

TEST_F(ElementTree, TimeReachesEveryChildUnlessTheAnimationRuns)
{
    TestNode form;
    form.str(u"visibility_animation", u"scale");
    form.child(TestNode(u"recorder", u"a")).child(TestNode(u"recorder", u"b"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    root.place_x(0, 20);
    root.place_y(0, 20);
    auto& b = static_cast<RecordingElement&>(*root.find_child(u"b"));
    b.set_visible(false);
    root.tick(0.04);
    EXPECT_EQ(b.ticks, std::vector<double> { 0.04 }) << "hidden children get time too";

    root.set_visible_animated(false);
    EXPECT_FALSE(root.visible());
    ASSERT_NE(root.visibility_animation(), nullptr);
    EXPECT_EQ(root.visibility_animation()->direction(), -1);
    root.tick(0.1);
    EXPECT_EQ(b.ticks.size(), 1u) << "the running animation takes the time";
    EXPECT_DOUBLE_EQ(root.visibility_animation()->progress(), 0.5);
    root.tick(0.1);
    EXPECT_EQ(root.visibility_animation()->direction(), 0);
    root.tick(0.04);
    EXPECT_EQ(b.ticks.size(), 2u);
}

TEST_F(ElementTree, AnimatedShowingAndHiding)
{
    TestNode panel(u"node", u"panel");
    panel.str(u"visibility_animation", u"scale").integer(u"cache", 1).integer(u"cache_alpha", 128);
    panel.child(TestNode(u"recorder"));
    auto properties = load({ { u"Form", TestNode().child(panel) } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    root.place_x(0, 20);
    root.place_y(0, 20);
    Element& element = *root.find_child(u"panel");
    element.set_visible(false);
    element.set_visible_animated(true);
    ASSERT_NE(element.visibility_animation(), nullptr);
    EXPECT_TRUE(element.visible());
    EXPECT_EQ(element.visibility_animation()->direction(), 1);
    EXPECT_EQ(element.visibility_animation()->second().size(), Size(20, 20)) << "the cache, rendered";
    EXPECT_NE(dynamic_cast<AlphaSpanOp const*>(&element.visibility_animation()->draw_op()), nullptr)
        << "drawn the way the cache is";
    root.tick(0.1);
    EXPECT_DOUBLE_EQ(element.visibility_animation()->progress(), 0.5);
    // Hiding while it shows turns it round; the element is hidden at once.
    element.set_visible_animated(false);
    EXPECT_EQ(element.visibility_animation()->direction(), -1);
    EXPECT_FALSE(element.visible());
    root.tick(0.1);
    EXPECT_EQ(element.visibility_animation()->direction(), 0);
    RenderSurface surface(Size { 20, 20 });
    surface.fill({}, { 20, 20 }, SolidFillOp(0x1234));
    root.draw(surface, {});
    EXPECT_EQ(pixel_row(*surface.target(), 10)[10], 0x1234) << "hidden: nothing drawn";
    // Without an animation the change is immediate.
    root.set_visible_animated(false);
    EXPECT_FALSE(root.visible());
}

// Painting.

TEST_F(ElementTree, ACacheWithoutAlphaShowsTheKeyColour)
{
    TestNode plain;
    plain.integer(u"cache", 1);
    TestNode keyed;
    keyed.integer(u"cache", 1).integer(u"cache_alpha", 0);
    auto properties = load({ { u"Plain", plain }, { u"Keyed", keyed } });
    for (auto const& [name, expected] : { std::pair { u"Plain", key_colour }, std::pair { u"Keyed", Pixel(0x001F) } }) {
        Form root;
        ASSERT_TRUE(root.bind_to_node(*properties, name));
        root.place_x(0, 4);
        root.place_y(0, 4);
        RenderSurface surface(Size { 8, 8 });
        surface.fill({ 0, 0 }, { 8, 8 }, SolidFillOp(0x001F));
        root.draw(surface, { 2, 2 });
        EXPECT_EQ(pixel_row(*surface.target(), 3)[3], expected);
        EXPECT_EQ(pixel_row(*surface.target(), 0)[0], 0x001F);
        EXPECT_EQ(root.cache_surface().size(), Size(4, 4));
        EXPECT_FALSE(root.needs_redraw());
        root.set_visible(false);
        EXPECT_EQ(root.cache_surface().size(), Size(0, 0)) << "hiding frees the cache";
    }
}

TEST_F(ElementTree, DumpWritesOneLinePerElement)
{
    TestNode form(u"node", u"form");
    form.point(u"design_size", 7, 8).integer(u"cache", 1).child(TestNode(u"node", u"inner"));
    auto properties = load({ { u"Form", form } });
    Form root;
    ASSERT_TRUE(root.bind_to_node(*properties, u"Form"));
    root.place_x(1, 20);
    root.place_y(2, 30);
    RenderSurface surface(Size { 40, 40 });
    root.draw(surface, { 0, 0 });
    test::start_log();
    root.dump(1);
    auto const lines = test::log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"\t{form} position=1 2 size=20 30 design_size=7 8 rs.size=20 30");
    EXPECT_EQ(lines[1], u"\t\t{inner} position=1 2 size=20 30 design_size=0 0 rs.size=0 0");
}

} // namespace
