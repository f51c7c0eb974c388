// The "richtext" node type in the skin compiler: every key it reads, and its alignment names checked.
#include "skinc_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace skinc;

TEST_F(SkinCompilerTest, EveryRichTextKeyLoadsWithItsValues)
{
    std::string const xml = R"(<skin>
  <node name="Form">
    <richtext id="rt" grow="1" wrap="1" font="9 0 1 0 DeviceFixed" color="#2A6FDB" halign="JUSTIFY"
              valign="BOTTOM" text="Hello" fit_height="-1" table_ratio="2" delay="0.5">
      <text text="child"/>
    </richtext>
  </node>
</skin>)";
    ASSERT_EQ(compile(xml), "");
    auto skin = load("test", 0);
    ASSERT_TRUE(skin->has_skin());
    auto const* rich = skin->child(skin->find_node(u"Form"), 0);
    EXPECT_EQ(skin->get_string(rich, u"type", u""), u"richtext");
    EXPECT_EQ(skin->get_int(rich, u"grow", 0), 1);
    EXPECT_EQ(skin->get_int(rich, u"wrap", 0), 1);
    // The four numbers are size, bold, italic and underline, then comes the face: 9 0 1 0 is size
    // 9 in italics.
    FontDesc const& font = skin->get_font(rich, u"font", default_font()).description();
    EXPECT_EQ(font.size, 9);
    EXPECT_TRUE(font.italic);
    Colour const colour = skin->get_color(rich, u"color", {});
    // Widened to int, so a mismatch prints as plain numbers.
    EXPECT_EQ((std::vector<int> { colour.r, colour.g, colour.b }), (std::vector<int> { 0x2A, 0x6F, 0xDB }));
    EXPECT_EQ(skin->get_string(rich, u"halign", u""), u"JUSTIFY");
    EXPECT_EQ(skin->get_string(rich, u"valign", u""), u"BOTTOM");
    EXPECT_EQ(skin->get_string(rich, u"text", u""), u"Hello");
    // The fallback 0 differs from the stored -1, so a dropped key cannot pass; it also shows that
    // a negative integer is taken.
    EXPECT_EQ(skin->get_int(rich, u"fit_height", 0), -1);
    EXPECT_EQ(skin->get_int(rich, u"table_ratio", 0), 2);
    EXPECT_EQ(skin->child_count(rich), 1);
}

TEST_F(SkinCompilerTest, RichTextValuesAreChecked)
{
    // Names are matched with their case: justify is refused here while JUSTIFY loads above.
    // ellipsis is a key of text nodes, but richtext does not share it.
    struct Case {
        char const* what;
        std::string node;
        char const* message;
    } const cases[] = {
        { "a horizontal alignment outside the table", R"(<richtext halign="justify"/>)", "horizontal alignment" },
        { "a vertical alignment outside the table", R"(<richtext valign="MIDDLE"/>)", "vertical alignment" },
        { "a fit height that is no integer", R"(<richtext fit_height="8pt"/>)", "takes an integer" },
        { "a key of another type", R"(<richtext ellipsis="1"/>)", "unknown key ellipsis for node type richtext" },
    };
    for (auto const& c : cases)
        expect_error("<skin>\n<node name=\"A\">\n" + c.node + "\n</node></skin>", 3, c.message, c.what);
}

} // namespace
