// A form of a test skin drawn into a surface, against the committed picture: text elements in the
// test font at dpi class 0, aligned, wrapped with an ellipsis, and two cached panels, one without
// "cache_alpha" (its key colour shows) and one with it (the key colour is left out).
#include "support/png_565.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

namespace {

using namespace skin_test;

constexpr Colour accent { 0x2A, 0x6F, 0xDB, 255 };
constexpr Colour grey { 0x40, 0x48, 0x50, 255 };

TestNode text(std::u16string const& id, std::u16string const& value, Colour colour)
{
    TestNode node(u"text", id);
    node.str(u"text", value).font(u"font", fixed_font_10).colour(u"color", colour);
    return node;
}

TestNode picture_form()
{
    TestNode form(u"node", u"form");
    form.point(u"design_size", 120, 120);
    TestNode title = text(u"title", u"Parvela", accent);
    title.str(u"halign", u"LEFT").str(u"valign", u"TOP").str(u"anchor_y", u"MIN_SIDE").integer(u"grow", 1);
    title.point(u"border_min", 4, 4).point(u"border_max", 4, 0);
    TestNode body = text(u"body", u"long words wrap onto lines below and on", grey);
    body.integer(u"wrap", 1).integer(u"ellipsis", 1).str(u"halign", u"LEFT").str(u"valign", u"TOP");
    body.str(u"anchor_y", u"MIN_SIDE").point(u"border_min", 4, 22).point(u"border_max", 4, 0).point(u"design_size", 0, 35);
    TestNode right = text(u"right", u"right", grey);
    right.str(u"halign", u"RIGHT").str(u"anchor_y", u"MIN_SIDE").point(u"border_min", 4, 60).point(u"border_max", 4, 0);
    right.point(u"design_size", 0, 14);
    TestNode keyed(u"node", u"keyed");
    keyed.integer(u"cache", 1).str(u"anchor_x", u"MIN_SIDE").str(u"anchor_y", u"MAX_SIDE");
    keyed.point(u"border_min", 4, 0).point(u"border_max", 0, 4).point(u"design_size", 50, 30);
    keyed.child(text(u"", u"key", accent));
    TestNode clear(u"node", u"clear");
    clear.integer(u"cache", 1).integer(u"cache_alpha", 0).str(u"anchor_x", u"MAX_SIDE").str(u"anchor_y", u"MAX_SIDE");
    clear.point(u"border_min", 0, 0).point(u"border_max", 4, 4).point(u"design_size", 50, 30);
    clear.child(text(u"", u"clear", accent));
    form.child(title).child(body).child(right).child(keyed).child(clear);
    return form;
}

class FormPictures : public SkinTreeTest { };

TEST_F(FormPictures, ATextFormDrawsAsCommitted)
{
    auto properties = load({ { u"FormPicture", picture_form() } });
    Form form;
    ASSERT_TRUE(form.bind_to_node(*properties, u"FormPicture"));
    Measure const width = form.cached_measure_x();
    Measure const height = form.cached_measure_y();
    form.place_x(0, width.preferred);
    form.place_y(0, height.preferred);
    RenderSurface surface(Size { 128, 128 });
    surface.fill({}, { 128, 128 }, SolidFillOp(0xEF7D));
    form.draw(surface, { 4, 4 });
    std::string const file = std::string(PARVELA_TEST_SOURCE_DIR) + "/toolkit/elements/pictures/form_text.png";
    EXPECT_EQ(test::compare_with_picture(*surface.target(), file), "");
}

} // namespace
