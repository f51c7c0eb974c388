// Rich texts in the default skin's bubbles, drawn with the test font at both dpi classes and
// compared with the committed pictures: links in the accent (one of them wrapped over two rows and
// pressed, so all its parts show the pressed font), a phone number, the installed smileys, and
// left, justified and centred rows.
#include "skinc_fixture.h"

#include "support/png_565.h"

#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/link_text_piece.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>
#include <toolkit/skin/form.h>

#include <foundation/path/path_macros.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace skinc;

// A bubble of the default skin's pictures holding a rich text where its template has a text.
std::string bubble(char const* id, bool incoming, char const* halign)
{
    // The outgoing picture mirrors the incoming one. Of 23 columns, the incoming points leave 14
    // left of the middle pixel and 8 right of it (23 - 15); the outgoing ones leave 8 and 14 (23 -
    // 9). The text's borders swap 12 and 6 in the same way, so points and borders have to change
    // together.
    std::string const side = incoming ? "in" : "out";
    std::string const points = incoming ? " 0,0 14,8 15,9 23,17" : " 0,0 8,8 9,9 23,17";
    std::string const borders = incoming ? R"(border_min="12,4" border_max="6,5")" : R"(border_min="6,4" border_max="12,5")";
    // The first piece is made a std::string so that + joins texts and not pointers. The Tahoma
    // named below becomes the test font in default_skin_with, which replaces that name after
    // inserting the node.
    return std::string(R"(<button anchor_x=")") + (incoming ? "MIN_SIDE" : "MAX_SIDE") + R"(" anchor_y="MIN_SIDE">
        <image id="#normal" src="bubble_)" + side + ".png" + points + R"(" mask="bubble_)" + side + R"(_mask.png"/>
        <image id="#pressed" src="bubble_)" + side + "_pressed.png" + points + R"(" mask="bubble_)" + side + R"(_mask.png"/>
        <richtext id=")" + id + R"(" font="10 0 0 0 Tahoma" color="#40464F" halign=")" + halign + R"(" valign="TOP" wrap="1"
                  grow="1" anchor_y="MIN_SIDE" )" + borders + R"(/>
      </button>)";
}

// The ids given here are the ones the test looks its texts up by.
std::string const bubbles_node = R"(
  <node name="FormBubbles" design_size="160,232">
    <color color="#FFFFFF"/>
    <vtable border_min="4,4" border_max="4,4">
      )" + bubble("hello", true, "LEFT") + bubble("number", false, "LEFT") + bubble("justified", true, "JUSTIFY")
    + bubble("centred", false, "CENTER") + R"(
    </vtable>
  </node>
)";

struct NoLinks : LinkListener {
    void on_link(std::u16string const&) override { }
};

class RichBubbles : public SkinCompilerTest {
protected:
    void SetUp() override
    {
        // The base comes first: it creates the skin folder that compile writes into.
        SkinCompilerTest::SetUp();
        auto target = device.host(expand_path(u"%app_path%/smiles"));
        std::filesystem::create_directories(target);
        // The smileys have to be on the device before the test constructs its SmileySet.
        std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", target,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    BuiltinNodeTypes types;
};

TEST_F(RichBubbles, RichTextsInTheDefaultBubblesDrawAsCommittedAtBothDpiClasses)
{
    ASSERT_EQ(compile(default_skin_with(bubbles_node), "bubbles"), "");

    SmileySet smileys;
    // Stops here if no smiley was found, rather than failing later with a picture that merely
    // differs.
    ASSERT_FALSE(smileys.smileys().empty());
    // Declared outside the loop, so it outlives the forms whose texts are given its address.
    NoLinks links;
    // The same colour as the richtext's #40464F in the bubble.
    Colour const ink { 0x40, 0x46, 0x4F, 255 };
    Colour const accent { 0x2A, 0x6F, 0xDB, 255 };
    struct Message {
        char16_t const* id;
        char16_t const* text;
    } const messages[] = {
        { u"hello", u"Hi :) see www.example.com" },
        { u"number", u"Call +7 912 345-67-89 ;)" },
        { u"justified", u"The menu of the day is at http://lunch.example.org/today :D so look at it" },
        { u"centred", u"Rows in the middle <3 of the bubble" },
    };
    for (int dpi_class : { 0, 1 }) {
        auto skin = load("bubbles", dpi_class);
        ASSERT_TRUE(skin->has_skin());
        Form form;
        ASSERT_TRUE(form.bind_to_node(*skin, u"FormBubbles"));
        for (Message const& m : messages) {
            auto* rich = find_child_as<RichTextElement>(form, m.id);
            ASSERT_NE(rich, nullptr);
            // The pressed font differs from the normal one in its underline alone, which is what
            // the check on the first part looks for below.
            FontDesc pressed = rich->font().description();
            pressed.underline = true;
            rich->append_rich_text(m.text, smileys, rich->font(), get_font(pressed), ink, accent, &links);
        }
        // The design size doubles at class 1: 160 by 232 becomes 320 by 464.
        Size const size(160 << dpi_class, 232 << dpi_class);
        // Placing comes before the search for link parts, because the width decides where the rows
        // wrap and so how many parts the link has.
        form.place_x(0, size.x);
        form.place_y(0, size.y);

        // The wrapped link pressed on its second part: both parts show the pressed font.
        auto* justified = find_child_as<RichTextElement>(form, u"justified");
        std::vector<LinkTextPiece*> parts;
        for (std::size_t i = 0; i < justified->child_count(); ++i) {
            // The rich text's children are pieces of several kinds; the cast keeps the link
            // pieces, in child order.
            if (auto* piece = dynamic_cast<LinkTextPiece*>(justified->child(i)))
                parts.push_back(piece);
        }
        // Exactly two parts are needed: the press below goes to the second and the check after it
        // reads the first.
        ASSERT_EQ(parts.size(), 2u) << dpi_class;
        PenEvent press;
        press.x = parts[1]->x() + 1;
        press.y = parts[1]->y() + 1;
        press.down = true;
        // Sent to the rich text itself and not through the form, at a point one pixel inside the
        // part.
        justified->on_pointer(press);
        ASSERT_TRUE(parts[1]->pressed());
        EXPECT_TRUE(parts[0]->font().description().underline);

        RenderSurface surface(size);
        // Gives the pixels a known value first, so that the comparison does not depend on what the
        // drawing leaves uncovered.
        surface.fill({}, size, SolidFillOp(0));
        form.draw(surface, {});
        std::string const file = std::string(PARVELA_TEST_SOURCE_DIR) + "/tools/pictures/rich_bubbles_"
            + std::to_string(dpi_class) + ".png";
        // EXPECT lets the loop go on, so a difference at class 0 does not hide one at class 1.
        EXPECT_EQ(test::compare_with_picture(*surface.target(), file), "") << dpi_class;
    }
}

} // namespace
