#include "rich_text_fixture.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/skin/element_listener.h>
#include <toolkit/skin/form.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace rich_test;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

constexpr Colour ink { 0, 0, 255, 255 };

class RichTextLayout : public skin_test::SkinTreeTest {
protected:
    RichTextElement rich;
    Font const font10 = fixed_font(10);
};

// "a b c dddddddd e" at 64 pixels (9 characters): "a b c" (35), "dddddddd" (56), "e" (7); three
// rows of 14 in a box of 50. Justified rows are cut into words: "a ", "b ", "c".
TEST_F(RichTextLayout, TheFourAlignmentsPlaceRowsAndPiecesExactly)
{
    struct Case {
        char const* what;
        int halign, valign;
        std::vector<Placed> pieces;
    } const cases[] = {
        { "LEFT, TOP", align_left, align_top, { { "a b c", 5, 7, 35, 14 }, { "dddddddd", 5, 21, 56, 14 }, { "e", 5, 35, 7, 14 } } },
        { "RIGHT, BOTTOM", align_right, align_bottom,
            { { "a b c", 34, 15, 35, 14 }, { "dddddddd", 13, 29, 56, 14 }, { "e", 62, 43, 7, 14 } } },
        { "CENTER, VCENTER", align_center, align_vcenter,
            { { "a b c", 19, 11, 35, 14 }, { "dddddddd", 9, 25, 56, 14 }, { "e", 33, 39, 7, 14 } } },
        { "JUSTIFY spreads all rows but the last", align_justify, align_top,
            { { "a ", 5, 7, 14, 14 }, { "b ", 33, 7, 14, 14 }, { "c", 62, 7, 7, 14 }, { "dddddddd", 5, 21, 56, 14 },
                { "e", 5, 35, 7, 14 } } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RichTextElement element;
        element.set_wrap(true);
        element.set_alignment(c.halign, c.valign);
        element.append_plain_text(u"a b c dddddddd e", font10, ink);
        place(element, 5, 7, 64, 50);
        EXPECT_EQ(placed(element), c.pieces);
        ASSERT_EQ(element.rows().size(), 3u);
        EXPECT_EQ(element.rows()[0].width, 35);
        EXPECT_EQ(element.rows()[0].height, 14);
    }
}

TEST_F(RichTextLayout, AWrappedRunContinuesTheRowItStartsIn)
{
    rich.set_wrap(true);
    rich.set_alignment(align_left, align_top);
    rich.append_plain_text(u"ab", font10, ink);
    // 56 pixels are left on the first row: "cd efgh" (49) fits there, "ijk" goes on.
    rich.append_text(u"cd efgh ijk", font10, font10, Colour { 255, 0, 0, 255 }, nullptr);
    place(rich, 0, 0, 70, 100);
    EXPECT_EQ(placed(rich), (std::vector<Placed> { { "ab", 0, 0, 14, 14 }, { "cd efgh", 14, 0, 49, 14 }, { "ijk", 0, 14, 21, 14 } }));
    EXPECT_EQ(row_ranges(rich), (Ranges { { 0, 2 }, { 2, 3 } }));
    EXPECT_EQ(rich.rows()[0].width, 63);
}

TEST_F(RichTextLayout, WithoutWrapLineFeedsAreSpacesOnOneRow)
{
    rich.set_alignment(align_left, align_top);
    rich.append_plain_text(u"one\ntwo\nthree", font10, ink);
    place(rich, 0, 0, 20, 100);
    EXPECT_EQ(placed(rich), (std::vector<Placed> { { "one two three", 0, 0, 91, 14 } }));
    // The element paints as a clip: nothing of the row past its 20 pixels.
    RenderSurface surface(Size(100, 14));
    surface.fill({}, surface.size(), SolidFillOp(0xFFFF));
    rich.draw(surface, {});
    int inked_past = 0, inked_inside = 0;
    for (int x = 0; x < 100; ++x)
        (x < 20 ? inked_inside : inked_past) += pixel_row(*surface.target(), 7)[x] != 0xFFFF;
    EXPECT_GT(inked_inside, 0);
    EXPECT_EQ(inked_past, 0);

    // With wrap a line feed ends its row, and an empty line keeps its height.
    RichTextElement wrapped;
    wrapped.set_wrap(true);
    wrapped.set_alignment(align_left, align_top);
    wrapped.append_plain_text(u"one\n\ntwo", font10, ink);
    place(wrapped, 0, 0, 200, 100);
    EXPECT_EQ(placed(wrapped), (std::vector<Placed> { { "one", 0, 0, 21, 14 }, { "", 0, 14, 0, 14 }, { "two", 0, 28, 21, 14 } }));
}

// Base 12, fit_height 8, one row. In a box 13 high the text is too high at 12 (16) and 10 (14)
// and fits at 9 (12) and 8 (11): the sizes tried are 12, 8, 10, 9, so three fonts are made and
// the text is measured four times. In a box 5 high nothing fits: 12, then 8, which stays.
TEST_F(RichTextLayout, FitHeightShrinksToTheLargestSizeThatFits)
{
    struct Case {
        char const* what;
        int box_height;
        bool italic;
        std::int32_t step;
        std::uint64_t fonts_made, measures;
        int piece_height;
    } const cases[] = {
        { "fits at 9", 13, false, 3, 3, 4, 12 },
        { "fits nowhere: 8", 5, true, 4, 1, 2, 11 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Fonts of their own, so the cache holds none of the smaller sizes yet.
        Font const base = fixed_font(12, true, c.italic);
        RichTextElement element;
        element.set_font(base);
        element.set_fit_height(8);
        element.set_alignment(align_left, align_top);
        element.set_text(u"abc");
        device::reset_call_counts();
        place(element, 0, 0, 100, c.box_height);
        EXPECT_EQ(device::call_count("CreateFontIndirectW"), c.fonts_made);
        EXPECT_EQ(device::call_count("GetTextExtentExPointW"), c.measures);
        EXPECT_EQ(element.fit_step(), c.step);
        ASSERT_EQ(element.child_count(), 1u);
        auto const& piece = dynamic_cast<TextElement const&>(*element.child(0));
        EXPECT_EQ(piece.font().description().size, 12 - c.step);
        EXPECT_EQ(piece.height(), c.piece_height);
        EXPECT_EQ(piece.width(), 18) << "6 a character at 9 and 8";
    }
}

TEST_F(RichTextLayout, FitAlsoShrinksWhatIsTooWide)
{
    rich.set_font(fixed_font(12, false, false, true));
    rich.set_fit_height(8);
    rich.set_alignment(align_left, align_top);
    rich.set_text(u"abcdefghij"); // 80 at 12, 70 at 10, 60 at 9 and 8
    place(rich, 0, 0, 65, 100);
    EXPECT_EQ(rich.fit_step(), 3);
    EXPECT_EQ(rich.child(0)->width(), 60);
}

// The mended fault: the fit search rebuilt the pieces after the ancestors' place_y had cleared
// their flags and marked them stale again, so every later frame laid the screen out and measured
// the text once more.
TEST_F(RichTextLayout, AFrameAfterTheLayoutLaysNothingOutAndMeasuresNothing)
{
    Element root;
    root.insert_child(std::make_unique<RichTextElement>(), 0, nullptr, nullptr, u"");
    auto& element = static_cast<RichTextElement&>(*root.child(0));
    element.set_font(fixed_font(12, true, true, true));
    element.set_fit_height(8);
    element.set_wrap(true);
    element.set_alignment(align_justify, align_top);
    element.append_plain_text(u"one two three four five six seven", fixed_font(12, true, true, true), ink);
    element.append_text(u"www.example.com", fixed_font(12, true, true, true), fixed_font(12, true, true, true), ink, nullptr);
    place(root, 0, 0, 100, 40);
    EXPECT_NE(element.fit_step(), 0);
    EXPECT_FALSE(root.layout_stale());
    EXPECT_FALSE(element.layout_stale());

    RenderSurface surface(Size(100, 40));
    device::reset_call_counts();
    root.draw(surface, {});
    EXPECT_EQ(device::call_count("GetTextExtentExPointW"), 0u) << "the first paint of new pieces";
    std::vector<Placed> const before = placed(element);
    std::vector<Element const*> pieces;
    for (std::size_t i = 0; i < element.child_count(); ++i)
        pieces.push_back(element.child(i));
    // A list re-places its rows every frame with the same values.
    for (int frame = 0; frame < 3; ++frame) {
        place(root, 0, 0, 100, 40);
        element.place_y(0, 40);
        root.draw(surface, {});
    }
    EXPECT_EQ(device::call_count("GetTextExtentExPointW"), 0u);
    EXPECT_EQ(device::call_count("CreateFontIndirectW"), 0u);
    EXPECT_EQ(placed(element), before);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(element.child(i), pieces[i]) << "piece " << i << " was rebuilt";

    // Appending lays it out again.
    element.append_plain_text(u" eight", fixed_font(12, true, true, true), ink);
    EXPECT_TRUE(root.layout_stale());
    place(root, 0, 0, 100, 40);
    EXPECT_NE(device::call_count("GetTextExtentExPointW"), 0u);
}

TEST_F(RichTextLayout, AGrowingElementMeasuresItsFlowOnOneLine)
{
    rich.set_font(font10);
    rich.set_grow(true);
    rich.set_wrap(true);
    rich.append_plain_text(u"abc ", font10, ink);
    auto node = std::make_unique<Element>();
    node->set_design_size(Point(9, 30));
    node->set_border_min(Point(2, 0));
    rich.append_node(std::move(node));
    rich.append_plain_text(u"de", fixed_font(12), ink);
    EXPECT_EQ(rich.cached_measure_x().preferred, 28 + 11 + 16);
    place(rich, 0, 0, 30, 0);
    // Rows at 30: "abc " (28), then the node (11) and "de" (16), which continues its row.
    EXPECT_EQ(row_ranges(rich), (Ranges { { 0, 1 }, { 1, 3 } }));
    EXPECT_EQ(rich.cached_measure_y().preferred, 14 + 30);
    // Shrunk fonts do not change what a growing element asks for.
    rich.set_fit_height(0);
    place(rich, 0, 0, 30, 10);
    EXPECT_NE(rich.fit_step(), 0);
    EXPECT_EQ(rich.cached_measure_x().preferred, 28 + 11 + 16);
}

TEST_F(RichTextLayout, NodesAreCentredByTheirAnchorsInTheirRow)
{
    rich.set_alignment(align_left, align_top);
    rich.append_plain_text(u"ab", font10, ink);
    auto node = std::make_unique<Element>();
    node->set_design_size(Point(6, 6));
    node->set_anchors(layout_center, layout_center);
    rich.append_node(std::move(node));
    auto tall = std::make_unique<Element>();
    tall->set_design_size(Point(4, 20));
    rich.append_node(std::move(tall));
    auto hidden = std::make_unique<Element>();
    hidden->set_design_size(Point(50, 50));
    hidden->set_visible(false);
    rich.append_node(std::move(hidden));
    place(rich, 0, 0, 100, 100);
    // The row is 20 high: the text piece fills it (BOTH_SIDE), the small node is centred.
    EXPECT_EQ(placed(rich), (std::vector<Placed> { { "ab", 0, 0, 14, 20 }, { "#", 14, 7, 6, 6 }, { "#", 20, 0, 4, 20 }, { "#", 0, 0, 0, 0 } }));
    EXPECT_EQ(row_ranges(rich), (Ranges { { 0, 4 } }));
    EXPECT_EQ(rich.rows()[0].width, 24);
}

// A node's resize listener that clears the flow (the pieces after it die with it) stops the placement.
TEST_F(RichTextLayout, AResizeListenerMayClearTheFlowUnderThePlacement)
{
    struct Clearing : ElementListener {
        RichTextElement* rich = nullptr;
        void on_resized_x(Element&, std::int32_t) override { rich->clear_fragments(); }
    } clearing;
    clearing.rich = &rich;
    rich.append_plain_text(u"ab", font10, ink);
    auto node = std::make_unique<Element>();
    node->set_design_size(Point(5, 5));
    node->set_resize_listener(&clearing);
    rich.append_node(std::move(node));
    rich.append_plain_text(u"cd", font10, ink);
    place(rich, 0, 0, 100, 20);
    EXPECT_EQ(rich.child_count(), 0u);
    place(rich, 0, 0, 100, 20);
    EXPECT_TRUE(rich.rows().empty());
}

TEST_F(RichTextLayout, ASkinChildStaysThroughSetTextAndClearing)
{
    skin_test::TestNode node(u"richtext", u"rt");
    node.str(u"text", u"hello").font(u"font", skin_test::fixed_font_10).colour(u"color", ink);
    node.str(u"halign", u"LEFT").str(u"valign", u"bogus").integer(u"wrap", 1).integer(u"fit_height", 7).integer(u"grow", 1);
    skin_test::TestNode child(u"color", u"box");
    child.point(u"design_size", 10, 10);
    node.child(child);
    auto properties = load({ { u"Form", skin_test::TestNode().child(node) } });
    Form form;
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    auto* element = find_child_as<RichTextElement>(form, u"rt");
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->grow());
    EXPECT_TRUE(element->wrap());
    EXPECT_EQ(element->halign(), align_left);
    EXPECT_EQ(element->valign(), align_vcenter) << "an unknown name";
    EXPECT_EQ(element->fit_height(), 7);
    EXPECT_EQ(element->font().description().face, u"DeviceFixed");
    ASSERT_EQ(element->fragments().size(), 2u);
    EXPECT_EQ(element->fragments()[0]->kind, fragment_skin_child);
    EXPECT_EQ(element->fragments()[1]->text, u"hello");
    place(form, 0, 0, 200, 100);
    EXPECT_EQ(placed(*element).front().text, "#");
    EXPECT_EQ(placed(*element).back().text, "hello");

    element->set_text(u"bye");
    place(form, 0, 0, 200, 100);
    EXPECT_EQ(placed(*element), (std::vector<Placed> { { "#", 0, 43, 10, 14 }, { "bye", 10, 43, 21, 14 } }));
    form.set_property(u"rt", u"again");
    element->clear_fragments();
    place(form, 0, 0, 200, 100);
    ASSERT_EQ(element->child_count(), 1u);
    EXPECT_NE(find_child_as<Element>(form, u"box"), nullptr);

    // Binding again builds the flow anew from the skin.
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    element = find_child_as<RichTextElement>(form, u"rt");
    ASSERT_EQ(element->fragments().size(), 2u);
    place(form, 0, 0, 200, 100);
    EXPECT_EQ(element->child_count(), 2u);
}

TEST_F(RichTextLayout, BadSizesAndTextsGiveADefinedLayout)
{
    std::u16string long_text;
    while (long_text.size() < 100000)
        long_text += u"word\u200Bwww.example.com 12345 \n";
    struct Case {
        int width, height, fit, halign;
    } const cases[] = {
        { 0, 0, -1, align_justify },
        { -5, -5, 0, align_center },
        { 1, 1, INT32_MIN, align_right },
        { 200, 100, INT32_MAX, align_justify },
        { INT32_MAX, INT32_MAX, -2, 99 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.width);
        RichTextElement element;
        element.set_font(font10);
        element.set_wrap(true);
        element.set_fit_height(c.fit);
        element.set_alignment(c.halign, 7);
        element.append_plain_text(long_text, font10, ink);
        place(element, 0, 0, c.width, c.height);
        ASSERT_FALSE(element.rows().empty());
        EXPECT_EQ(element.rows().front().first, 0u);
        EXPECT_EQ(element.rows().back().end, element.child_count());
        for (std::size_t i = 0; i < element.child_count(); ++i) {
            ASSERT_GE(element.child(i)->width(), 0) << i;
            ASSERT_GE(element.child(i)->height(), 0) << i;
        }
        EXPECT_GE(element.fit_step(), 0);
        EXPECT_LE(element.fit_step(), 10);
    }
}

} // namespace
