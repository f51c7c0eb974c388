// The default skin's pictures and templates in a gallery form, drawn with the test font at both
// dpi classes and compared with the committed pictures: the button states, bubbles of three sizes,
// the title bar, a progress line, a table and an image at its own proportions.
#include "skinc_fixture.h"

#include "support/png_565.h"

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/progress_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace skinc;

// Every text of the gallery in the test font, so the pictures do not depend on a face file.
std::string const gallery_node = R"(
  <node name="FormGallery" design_size="160,232">
    <color color="#FFFFFF"/>
    <use template="title_bar"/>
    <vtable border_min="4,28" border_max="4,4">
      <htable design_size="0,26">
        <use template="button" id="normal" text="Send" design_size="48,22"/>
        <use template="button" id="pressed" text="Hold" design_size="48,22"/>
        <image src="button_disabled.png 0,0 6,6 7,7 13,13" mask="button_mask.png" anchor_x="CENTER" anchor_y="CENTER"
               design_size="48,22"/>
      </htable>
      <use template="bubble_in" text="Hi"/>
      <use template="bubble_out" text="On my way"/>
      <use template="bubble_in" text="A longer one that wraps onto the next lines"/>
      <progress id="progress" design_size="0,12">
        <image src="progress_track.png 0,0 4,0 5,8 9,8" alpha="0" border_min="0,2" border_max="0,2"/>
        <image id="#line" src="progress_line.png 0,0 4,0 5,8 9,8" alpha="0" anchor_x="MIN_SIDE" border_min="0,2"
               border_max="0,2"/>
      </progress>
      <htable design_size="0,10">
        <color color="#2A6FDB" table_ratio="1" design_size="10,0"/>
        <color color="#C8CCD2" design_size="30,0"/>
        <color color="#40464F" table_ratio="1" design_size="10,0"/>
      </htable>
      <image src="bubble_out.png" mask="bubble_out_mask.png" save_aspect_ratio="1" design_size="0,40"/>
    </vtable>
  </node>
)";

class Gallery : public SkinCompilerTest {
protected:
    BuiltinNodeTypes types;
};

TEST_F(Gallery, TheDefaultPicturesDrawAsCommittedAtBothDpiClasses)
{
    ASSERT_EQ(compile(default_skin_with(gallery_node), "gallery"), "");

    for (int dpi_class : { 0, 1 }) {
        auto skin = load("gallery", dpi_class);
        ASSERT_TRUE(skin->has_skin());
        Form form;
        ASSERT_TRUE(form.bind_to_node(*skin, u"FormGallery"));
        form.set_property(u"title", u"Gallery");
        find_child_as<ProgressElement>(form, u"progress")->set_value(0.6);
        Size const size(160 << dpi_class, 232 << dpi_class);
        form.place_x(0, size.x);
        form.place_y(0, size.y);
        auto* pressed = find_child_as<ButtonElement>(form, u"pressed");
        PenEvent press;
        press.x = pressed->x() + 2;
        press.y = pressed->y() + 2;
        press.down = true;
        form.on_pointer(press);
        ASSERT_TRUE(pressed->pressed());
        RenderSurface surface(size);
        surface.fill({}, size, SolidFillOp(0));
        form.draw(surface, {});
        std::string const file = std::string(PARVELA_TEST_SOURCE_DIR) + "/tools/pictures/gallery_" + std::to_string(dpi_class) + ".png";
        EXPECT_EQ(test::compare_with_picture(*surface.target(), file), "") << dpi_class;
    }
}

} // namespace
