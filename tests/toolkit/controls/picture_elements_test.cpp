// Colour, clip, image and progress elements: what they draw and where they place.
#include "toolkit/skin/test_skin.h"

#include <toolkit/controls/clip_element.h>
#include <toolkit/controls/color_element.h>
#include <toolkit/controls/image_element.h>
#include <toolkit/controls/progress_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

namespace {

using namespace skin_test;

// A value that the drawn colours checked here do not have, so a pixel still holding it was not
// painted.
constexpr Pixel background = 0x1234;

// Reads the surface's memory directly without a range check, so x and y must lie on the surface.
Pixel pixel_at(RenderSurface& surface, int x, int y) { return pixel_row(*surface.target(), y)[x]; }

// Draws elements through a bound form into a memory surface, so the tests can check single pixels
// as well as the places and sizes of elements.
class PictureElements : public SkinTreeTest {
protected:
    // The form bound to the node and placed at (0, 0, w, h), drawn into a fresh surface.
    void draw(std::unique_ptr<PropertiesImpl> const& properties, int w, int h)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever the
        // surface holds then.
        ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
        form.place_x(0, w);
        form.place_y(0, h);
        surface.recreate(Size(w, h));
        surface.fill({}, Size(w, h), SolidFillOp(background));
        form.draw(surface, {});
    }

    // Pixel (column, row) of a picture coloured by place: each pixel different.
    static Pixel source_pixel(int column, int row) { return Pixel(0x0841 * (column + 1) + 0x2000 * row); }

    // Rows first, then columns, as write_picture takes them. A wrongly scaled or shifted picture
    // shows up because neighbouring pixels differ.
    std::vector<std::vector<std::uint16_t>> picture_rows(int w, int h)
    {
        std::vector<std::vector<std::uint16_t>> rows(std::size_t(h), std::vector<std::uint16_t>(std::size_t(w), 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[std::size_t(y)][std::size_t(x)] = source_pixel(x, y);
        return rows;
    }

    Form form;
    RenderSurface surface;
};

// In a width of 30 the first element covers columns 0 to 9 and the second, held to the far side,
// 20 to 29. Column 15 lies between them and keeps the background. Magenta is the key colour, and
// it must be painted like any other colour, not left out as transparent.
TEST_F(PictureElements, AColourFillsItsRectangleAndNotItsChildren)
{
    TestNode colour(u"color", u"key");
    colour.colour(u"color", Colour { 255, 0, 255, 255 }).str(u"anchor_x", u"MIN_SIDE").point(u"design_size", 10, 0);
    colour.child(TestNode(u"color").colour(u"color", Colour { 0, 0, 255, 255 }));
    TestNode black(u"color", u"black");
    black.str(u"anchor_x", u"MAX_SIDE").point(u"design_size", 10, 0);
    draw(load({ { u"Form", TestNode(u"node", u"form").child(colour).child(black) } }), 30, 4);
    EXPECT_EQ(pixel_at(surface, 0, 0), key_colour);
    EXPECT_EQ(pixel_at(surface, 9, 3), key_colour) << "the blue child is not painted";
    EXPECT_EQ(pixel_at(surface, 15, 0), background);
    // A loaded element without a colour attribute is black, although one that was never loaded
    // starts out magenta.
    EXPECT_EQ(pixel_at(surface, 25, 0), 0x0000) << "black without a colour";
    EXPECT_EQ(ColorElement().color().g, 0) << "magenta before loading";
}

// The clip covers columns 5 to 14. Its child starts 5 to the left of it and is 40 wide, so
// unclipped it would cover the whole form. Columns 4 and 15, just outside, show that both edges
// cut.
TEST_F(PictureElements, AClipPaintsItsChildrenInsideItsRectangleOnly)
{
    TestNode clip(u"clip", u"clip");
    clip.str(u"anchor_x", u"MIN_SIDE").point(u"border_min", 5, 0).point(u"design_size", 10, 0);
    TestNode wide(u"color");
    wide.colour(u"color", Colour { 255, 255, 255, 255 }).str(u"anchor_x", u"MIN_SIDE_NO_SIZE").point(u"border_min", -5, 0);
    wide.point(u"design_size", 40, 0);
    clip.child(wide);
    draw(load({ { u"Form", TestNode(u"node", u"form").child(clip) } }), 30, 2);
    EXPECT_EQ(pixel_at(surface, 4, 0), background);
    EXPECT_EQ(pixel_at(surface, 5, 0), 0xFFFF);
    EXPECT_EQ(pixel_at(surface, 14, 1), 0xFFFF);
    EXPECT_EQ(pixel_at(surface, 15, 0), background);
}

// The zoom counts doublings: 20 x 10 in 100 x 100 grows to 40 x 20 and 80 x 40, while a third
// would be 160 wide. It stops at 4 even where more would fit, so 10 x 10 in 1000 x 1000 becomes
// 160 x 160 at (1000 - 160) / 2 = 420. Pictures larger than the element shrink at zoom 0. An empty
// side must not lead to a division by zero.
TEST(ImageAspect, ThePartsNumbers)
{
    struct Case {
        Size picture, element;
        int zoom;
        Point offset;
        Size size;
    } const cases[] = {
        { { 20, 10 }, { 100, 100 }, 2, { 10, 30 }, { 80, 40 } },
        { { 10, 10 }, { 1000, 1000 }, 4, { 420, 420 }, { 160, 160 } },
        { { 200, 100 }, { 100, 100 }, 0, { 0, 25 }, { 100, 50 } },
        { { 100, 200 }, { 100, 100 }, 0, { 25, 0 }, { 50, 100 } },
        { { 0, 0 }, { 100, 100 }, 0, { 50, 50 }, { 0, 0 } },
        { { 0, 10 }, { 100, 100 }, 0, { 50, 45 }, { 0, 10 } },
        // Halvings truncate toward zero.
        { { 3, 3 }, { 10, 8 }, 1, { 2, 1 }, { 6, 6 } },
    };
    for (Case const& c : cases) {
        ImageElement::AspectPlace const place = ImageElement::aspect_place(c.picture, c.element);
        EXPECT_EQ(place.zoom, c.zoom) << c.picture.x << "x" << c.picture.y;
        EXPECT_EQ(place.offset, c.offset) << c.picture.x << "x" << c.picture.y;
        EXPECT_EQ(place.size, c.size) << c.picture.x << "x" << c.picture.y;
    }
}

// At 192 dpi the loaded picture is already doubled to 8 x 4, and the two doublings of the aspect
// placing come on top. One source pixel thus becomes a cell of 4 x 4 at 96 dpi and of 8 x 8 at
// 192.
TEST_F(PictureElements, AtItsProportionsEveryPixelOfThePictureIsDoubledAtBothDpiClasses)
{
    write_picture(u"grid", picture_rows(4, 2));
    for (int dpi : { 96, 192 }) {
        TestNode image(u"image", u"image");
        image.picture(u"src", u"grid", 4, 2).integer(u"save_aspect_ratio", 1);
        auto properties = load({ { u"Form", TestNode(u"node", u"form").child(image) } }, dpi);
        int const scale = dpi == 96 ? 1 : 2;
        // 4 x 2 (8 x 4 at class 1) doubled twice into 20 x 20 (40 x 40): 16 x 8 at (2, 6).
        draw(properties, 20 * scale, 20 * scale);
        auto* element = find_child_as<ImageElement>(form, u"image");
        EXPECT_EQ(element->picture().size(), Size(4 * scale, 2 * scale));
        int const cell = 4 * scale;
        Point const at(2 * scale, 6 * scale);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                // The first and last pixel of each cell must both have the source colour, so a
                // cell that is too small or shifted by one pixel is noticed.
                for (Point inner : { Point(0, 0), Point(cell - 1, cell - 1) }) {
                    EXPECT_EQ(pixel_at(surface, at.x + column * cell + inner.x, at.y + row * cell + inner.y),
                        source_pixel(column, row))
                        << dpi << " " << column << "," << row;
                }
            }
        }
        // The pixels just left of the picture and just below it stay background, which fixes its
        // outer edges.
        EXPECT_EQ(pixel_at(surface, at.x - 1, at.y), background);
        EXPECT_EQ(pixel_at(surface, at.x, at.y + 2 * cell), background);
    }
}

TEST_F(PictureElements, ShrunkToFitWithoutTheBlend)
{
    write_picture(u"wide", picture_rows(20, 10));
    TestNode image(u"image", u"image");
    image.picture(u"src", u"wide", 20, 10).integer(u"save_aspect_ratio", 1).integer(u"alpha", 0);
    draw(load({ { u"Form", TestNode(u"node", u"form").child(image) } }), 10, 10);
    // 20 x 10 into 10 x 10: 10 x 5 at (0, 2), every other source pixel; alpha 0 would show nothing.
    EXPECT_EQ(pixel_at(surface, 0, 1), background);
    EXPECT_EQ(pixel_at(surface, 0, 2), source_pixel(0, 0));
    // The picture covers rows 2 to 6. Column 9 takes source column 9 * 2 = 18, and row 6 takes
    // source row (6 - 2) * 2 = 8.
    EXPECT_EQ(pixel_at(surface, 9, 6), source_pixel(18, 8));
    EXPECT_EQ(pixel_at(surface, 0, 7), background);
}

// The picture is 4 x 4. A mask of that size wins over the alpha value; one of 2 x 2 is ignored,
// and the element falls back to alpha as if it had no mask. With alpha -1 there is then no blend
// at all.
TEST_F(PictureElements, TheMaskAppliesOnlyAtThePicturesSize)
{
    write_picture(u"p", picture_rows(4, 4));
    write_picture(u"m", std::vector<std::vector<std::uint16_t>>(4, std::vector<std::uint16_t>(4, 31)));
    write_picture(u"m_small", std::vector<std::vector<std::uint16_t>>(2, std::vector<std::uint16_t>(2, 31)));
    struct Case {
        std::u16string mask;
        std::int32_t alpha;
        bool masked;
        bool alpha_op;
    } const cases[] = {
        { u"m", 128, true, false },
        { u"m_small", 128, false, true },
        { u"m_small", -1, false, false },
        { u"", 64, false, true },
    };
    for (Case const& c : cases) {
        TestNode image(u"image", u"image");
        image.picture(u"src", u"p", 4, 4).integer(u"alpha", c.alpha);
        if (!c.mask.empty())
            image.picture(u"mask", c.mask, c.mask == u"m" ? 4 : 2, c.mask == u"m" ? 4 : 2);
        draw(load({ { u"Form", TestNode(u"node", u"form").child(image) } }), 4, 4);
        auto* element = find_child_as<ImageElement>(form, u"image");
        EXPECT_EQ(dynamic_cast<MaskedBlendSpanOp const*>(element->blend_op()) != nullptr, c.masked);
        EXPECT_EQ(dynamic_cast<AlphaSpanOp const*>(element->blend_op()) != nullptr, c.alpha_op);
        // The two casts above only tell which kind of blend it is; this one also rules out a third
        // kind where none is expected.
        EXPECT_EQ(c.masked || c.alpha_op, element->blend_op() != nullptr);
    }
}

// The height follows from the width, so x is placed before y. At width 8 it is 8 * 10 / 20 = 4. At
// width 100 it stays at the picture's own 10 instead of growing to 50: the measure shrinks but
// does not enlarge.
TEST_F(PictureElements, GrowMeasuresThePictureAndItsHeightAtTheWidth)
{
    write_picture(u"p", picture_rows(20, 10));
    TestNode image(u"image", u"image");
    image.picture(u"src", u"p", 20, 10).integer(u"grow", 1).integer(u"save_aspect_ratio", 1);
    image.str(u"anchor_x", u"BOTH_SIDE").str(u"anchor_y", u"MIN_SIDE");
    auto properties = load({ { u"Form", TestNode(u"node", u"form").child(image) } });
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    auto* element = find_child_as<ImageElement>(form, u"image");
    EXPECT_EQ(element->cached_measure_x().preferred, 20);
    form.place_x(0, 8);
    form.place_y(0, 50);
    EXPECT_EQ(element->height(), 4) << "8 x 10 / 20";
    form.place_x(0, 100);
    form.place_y(0, 50);
    EXPECT_EQ(element->height(), 10);

    // An empty picture measures nothing and draws nothing.
    element->set_picture(Picture());
    // The new picture must replace the measure kept from the old one; otherwise the element would
    // go on asking for a width of 20. The drawing after it checks only that an empty picture does
    // no harm.
    EXPECT_EQ(element->cached_measure_x().preferred, 0);
    surface.recreate(Size(100, 50));
    form.draw(surface, {});
}

// The full width is 100 - 3 - 5 = 92, so 0.5 gives 46, and 0.005 gives 0.46, cut to 0. A value of
// 2.0 would give 184, but the line ends at the element's edge, 100 - 3 = 97, over the far border.
// Negative values give no width rather than a negative one.
TEST_F(PictureElements, TheProgressLineTakesItsFraction)
{
    TestNode progress(u"progress", u"progress");
    TestNode across(u"node", u"#line");
    across.str(u"anchor_x", u"MIN_SIDE").str(u"anchor_y", u"BOTH_SIDE").point(u"border_min", 3, 2).point(u"border_max", 5, 4);
    progress.child(across).child(TestNode(u"node", u"other"));
    auto properties = load({ { u"Form", TestNode(u"node", u"form").child(progress) } });
    ASSERT_TRUE(form.bind_to_node(*properties, u"Form"));
    auto* element = find_child_as<ProgressElement>(form, u"progress");
    Element* line = element->line_child();
    ASSERT_NE(line, nullptr);
    struct Case {
        double value;
        int width;
    } const cases[] = { { 0.0, 0 }, { 0.5, 46 }, { 1.0, 92 }, { 0.005, 0 }, { 2.0, 97 }, { -1.0, 0 } };
    for (Case const& c : cases) {
        element->set_value(c.value);
        form.place_x(0, 100);
        form.place_y(0, 20);
        EXPECT_EQ(line->x(), 3) << c.value;
        EXPECT_EQ(line->width(), c.width) << c.value;
        EXPECT_EQ(line->y(), 2) << "BOTH_SIDE fills the other axis less its borders";
        // 20 less the borders of 2 and 4: the value scales only the width.
        EXPECT_EQ(line->height(), 14);
        EXPECT_EQ(element->child(1)->width(), 100) << "other children as any element places them";
    }
}

} // namespace
