#include "toolkit/skin/test_skin.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace skin_test;

constexpr Colour ink { 0, 0, 255, 255 };
constexpr Pixel ink_pixel = rgb_pixel(0, 0, 255) | opaque_mark;
constexpr Pixel paper = 0xFFFF;

// The rows and columns of a surface that the ink reached.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom inclusive
    bool empty() const { return right < 0; }
};

InkBox ink_box(RenderSurface const& surface)
{
    InkBox box;
    Size const size = surface.size();
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            if (pixel_row(*surface.target(), y)[x] != ink_pixel)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

class TextElements : public SkinTreeTest {
protected:
    // A form of one text element with the attributes, placed at (0, 0) in the size.
    TextElement& text_in(TestNode text, Size size)
    {
        text.str(u"id", u"t");
        properties = load({ { u"Form", TestNode().child(text) } });
        form = std::make_unique<Form>();
        EXPECT_TRUE(form->bind_to_node(*properties, u"Form"));
        form->place_x(0, size.x);
        form->place_y(0, size.y);
        return *find_child_as<TextElement>(*form, u"t");
    }

    static TestNode fixed_text(std::u16string const& text)
    {
        TestNode node(u"text");
        node.str(u"text", text).font(u"font", fixed_font_10).colour(u"color", ink);
        return node;
    }

    // Draws the form on paper and gives where the ink went.
    InkBox drawn(Size size)
    {
        surface = std::make_unique<RenderSurface>(size);
        surface->fill({}, size, SolidFillOp(paper));
        form->draw(*surface, {});
        return ink_box(*surface);
    }

    std::unique_ptr<PropertiesImpl> properties;
    std::unique_ptr<Form> form;
    std::unique_ptr<RenderSurface> surface;
};

TEST_F(TextElements, LoadReadsTheAttributes)
{
    TestNode node(u"text");
    node.str(u"text", u"Greeting").font(u"font", fixed_font_10).colour(u"color", Colour { 1, 2, 3, 0 });
    node.integer(u"grow", 1).integer(u"grow_min", 1).integer(u"wrap", 2).integer(u"ellipsis", 0);
    node.str(u"halign", u"RIGHT").str(u"valign", u"BOTTOM");
    std::ofstream(device.host(u"\\Skins\\en.lng"), std::ios::binary) << "Greeting=Hello there\r\n";
    TextElement& text = text_in(node, { 100, 20 });
    EXPECT_EQ(text.text(), u"Greeting") << "no language yet";
    ASSERT_TRUE(properties->parse_file(u"\\Skins\\en.lng"));
    ASSERT_TRUE(form->bind_to_node(*properties, u"Form"));
    TextElement& reloaded = *find_child_as<TextElement>(*form, u"t");
    EXPECT_EQ(reloaded.text(), u"Hello there");
    EXPECT_EQ(reloaded.font().height(), fixed_10_height);
    EXPECT_EQ(reloaded.color().b, 3);
    EXPECT_EQ(reloaded.color().a, 255) << "skin colours are opaque";
    EXPECT_TRUE(reloaded.grow() && reloaded.grow_min() && reloaded.wrap());
    EXPECT_FALSE(reloaded.ellipsis());
    EXPECT_EQ(reloaded.halign(), align_right);
    EXPECT_EQ(reloaded.valign(), align_bottom);
}

TEST_F(TextElements, DefaultsAndUnknownAlignments)
{
    TestNode node(u"text");
    node.str(u"halign", u"right").str(u"valign", u"MIDDLE").integer(u"wrap", 1).integer(u"grow", 1);
    node.str(u"text", u"Not a key");
    TextElement& text = text_in(node, { 100, 20 });
    EXPECT_EQ(text.text(), u"Not a key");
    EXPECT_EQ(text.halign(), align_center);
    EXPECT_EQ(text.valign(), align_vcenter);
    EXPECT_EQ(text.color().r, 0);
    EXPECT_EQ(text.color().a, 255);
    // Without a font attribute the text keeps the default font: line height 0, so a wrapped
    // text measures nothing high.
    EXPECT_TRUE(text.font().same_rep(default_text_font()));
    EXPECT_EQ(text.font().height(), 0);
    EXPECT_EQ(text.cached_measure_y().preferred, 0);
}

TEST_F(TextElements, GrowingMeasuresTheText)
{
    TestNode node = fixed_text(u"abcd");
    node.integer(u"grow", 1);
    TextElement& text = text_in(node, { 100, 40 });
    EXPECT_EQ(text.cached_measure_x().preferred, 4 * fixed_10_advance);
    EXPECT_EQ(text.cached_measure_x().minimum, 0);
    EXPECT_EQ(text.cached_measure_y().preferred, fixed_10_height);
    EXPECT_EQ(text.text_extent(), Size(28, 14));

    TestNode tight = fixed_text(u"abcd");
    tight.integer(u"grow", 1).integer(u"grow_min", 1);
    TextElement& min = text_in(tight, { 100, 40 });
    EXPECT_EQ(min.cached_measure_x().minimum, 28);
    EXPECT_EQ(min.cached_measure_y().minimum, 14);

    // Without grow the text asks for nothing.
    TextElement& still = text_in(fixed_text(u"abcd"), { 100, 40 });
    EXPECT_EQ(still.cached_measure_x().preferred, 0);
}

TEST_F(TextElements, WrappedTextGrowsWithItsLinesAndFollowsTheWidth)
{
    TestNode node = fixed_text(u"aa bb cc");
    node.integer(u"grow", 1).integer(u"wrap", 1).str(u"anchor_y", u"MIN_SIDE");
    TextElement& text = text_in(node, { 34, 100 });
    EXPECT_EQ(text.height(), 3 * fixed_10_height) << "aa / bb / cc";
    EXPECT_EQ(text.lines().size(), 3u);
    form->place_x(0, 42);
    form->place_y(0, 100);
    EXPECT_EQ(text.lines().size(), 2u) << "aa bb / cc";
    EXPECT_EQ(text.height(), 2 * fixed_10_height);
}

TEST_F(TextElements, TheSameTextAgainMeasuresNothing)
{
    TextElement& text = text_in(fixed_text(u"abc"), { 100, 20 });
    drawn({ 100, 20 });
    int const measured = text.measure_count();
    EXPECT_FALSE(text.needs_redraw());
    text.set_text(u"abc");
    text.set_color(ink);
    text.set_font(text.font());
    EXPECT_FALSE(text.needs_redraw());
    drawn({ 100, 20 });
    EXPECT_EQ(text.measure_count(), measured);
    text.set_text(u"abcd");
    EXPECT_TRUE(form->needs_redraw());
    drawn({ 100, 20 });
    EXPECT_EQ(text.measure_count(), measured + 1);
}

TEST_F(TextElements, ThePropertyOfItsIdSetsTheText)
{
    TestNode node = fixed_text(u"old");
    node.child(TestNode(u"text", u"inner").str(u"text", u"inner"));
    TextElement& text = text_in(node, { 100, 20 });
    text.set_property(u"other", u"new");
    EXPECT_EQ(text.text(), u"old");
    form->set_property(u"t", u"new");
    EXPECT_EQ(text.text(), u"new");
    form->set_property(u"inner", u"deep");
    EXPECT_EQ(find_child_as<TextElement>(*form, u"inner")->text(), u"deep") << "the pair goes on to the children";
}

// Where the ink goes: one line is 14 high, each character 7 wide.

TEST_F(TextElements, ABoxShorterThanALineShowsOnlyTheEllipsis)
{
    TestNode node = fixed_text(u"aaaa bbbb");
    node.integer(u"wrap", 1).integer(u"ellipsis", 1);
    text_in(node, { 70, 10 });
    InkBox const box = drawn({ 70, 10 });
    ASSERT_FALSE(box.empty());
    // One character cell, centred, its lower part in the box (the rest is clipped).
    EXPECT_EQ(box.right - box.left + 1, fixed_10_advance);
    EXPECT_EQ(box.left, (70 - 7) / 2);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 9);
}

TEST_F(TextElements, AThirdLineThatDoesNotFitBecomesTheEllipsis)
{
    TestNode node = fixed_text(u"aaaa bbbb cccc");
    node.integer(u"wrap", 1).integer(u"ellipsis", 1).str(u"halign", u"LEFT").str(u"valign", u"TOP");
    text_in(node, { 35, 35 });
    drawn({ 35, 35 });
    Pixel const* row_of_first = pixel_row(*surface->target(), 5);
    Pixel const* row_of_second = pixel_row(*surface->target(), 15);
    EXPECT_EQ(row_of_first[27], ink_pixel) << "aaaa";
    EXPECT_EQ(row_of_second[27], ink_pixel) << "bbbb";
    // The ellipsis in the box's bottom rows (21 to 34), on the left; nothing of cccc.
    Pixel const* bottom_row = pixel_row(*surface->target(), 34);
    int inked = 0;
    for (int x = 0; x < 35; ++x)
        inked += bottom_row[x] == ink_pixel;
    EXPECT_EQ(inked, fixed_10_advance);
    EXPECT_EQ(bottom_row[0], ink_pixel);
    EXPECT_EQ(bottom_row[6], ink_pixel);
}

TEST_F(TextElements, VerticalAlignmentOfMoreLinesThanFit)
{
    // Three lines, aaaa / bbb / c, in a box two lines high: the ink on its first and last rows.
    struct Case {
        char16_t const* valign;
        int first_row_ink;
        int last_row_ink;
    } const cases[] = {
        { u"BOTTOM", 3 * fixed_10_advance, 1 * fixed_10_advance }, // the last two lines
        { u"VCENTER", 4 * fixed_10_advance, 3 * fixed_10_advance }, // never above the box
        { u"TOP", 4 * fixed_10_advance, 3 * fixed_10_advance },
    };
    auto ink_on_row = [this](int y) {
        int inked = 0;
        for (int x = 0; x < 28; ++x)
            inked += pixel_row(*surface->target(), y)[x] == ink_pixel;
        return inked;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.valign, c.valign + std::char_traits<char16_t>::length(c.valign)));
        TestNode node = fixed_text(u"aaaa bbb c");
        node.integer(u"wrap", 1).str(u"halign", u"LEFT").str(u"valign", c.valign);
        text_in(node, { 28, 28 });
        drawn({ 28, 28 });
        EXPECT_EQ(ink_on_row(0), c.first_row_ink);
        EXPECT_EQ(ink_on_row(27), c.last_row_ink);
    }
}

} // namespace
