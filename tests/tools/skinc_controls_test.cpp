// The control node types in the skin compiler: their keys, the picture rectangles and key names
// it checks, and the named templates it copies where they are used.
#include "skinc_fixture.h"

#include <toolkit/shell/key_codes.h>

#include <gtest/gtest.h>

namespace {

using namespace skinc;

TEST_F(SkinCompilerTest, EveryControlKeyLoadsWithItsValues)
{
    // The src points below end at 10,8, exactly the size of this picture, which is the furthest
    // they may reach.
    write_solid_png("back.png", 10, 8);
    std::string const xml = R"(<skin>
  <node name="Form" table_ratio="3" delay="0.5">
    <color color="#102030" table_ratio="-1"/>
    <image src="back.png 1,1 3,2 7,6 10,8 flag" mask="back.png" alpha="128" grow="1" save_aspect_ratio="1" delay="2"/>
    <htable table_ratio="2"><clip table_ratio="1"/></htable>
    <vtable/>
    <button bind_key="SOFT_LEFT" text="Ok"/>
    <vlist scroll_border_min="0,4" scroll_border_max="0,6" grow="1" highlight="back.png" highlight_alpha="128"/>
    <multinode text="Go" movie="1" delay="1e-1"/>
    <progress/>
    <text table_ratio="7" delay="-3"/>
  </node>
</skin>)";
    ASSERT_EQ(compile(xml), "");
    // Class 1 doubles points and picture sizes, so a value that was not scaled shows up. Plain
    // integers such as table_ratio are expected back unchanged.
    auto skin = load("test", 1);
    ASSERT_TRUE(skin->has_skin());
    auto const* form = skin->find_node(u"Form");
    // One child for each element directly inside the form; clip belongs to the htable and is not
    // counted. The indexes used below follow the order in the source.
    ASSERT_EQ(skin->child_count(form), 9);
    auto child = [&](int i) { return skin->child(form, i); };
    EXPECT_EQ(skin->get_int(form, u"table_ratio", 0), 3);
    // A delay is checked as a number but stored as the text that was written, so it is read with
    // get_string; "1e-1" further down comes back in that very form.
    EXPECT_EQ(skin->get_string(form, u"delay", u""), u"0.5");
    Colour const colour = skin->get_color(child(0), u"color", {});
    EXPECT_EQ((std::vector<int> { colour.r, colour.g, colour.b }), (std::vector<int> { 0x10, 0x20, 0x30 }));
    EXPECT_EQ(skin->get_int(child(0), u"table_ratio", 0), -1);
    Picture const src = skin->get_picture(child(1), u"src", Picture());
    EXPECT_EQ(src.source_origin(), Point(2, 2)) << "shifted by the dpi class";
    EXPECT_EQ(src.border_start(), Point(6, 4));
    EXPECT_EQ(src.border_end(), Point(14, 12));
    EXPECT_EQ(src.source_end(), Point(20, 16));
    // Set by the word after the four points.
    EXPECT_TRUE(src.flag());
    // The mask is given without points and so covers the whole picture: 10 by 8, doubled to 20 by
    // 16.
    EXPECT_EQ(skin->get_picture(child(1), u"mask", Picture()).size(), Size(20, 16));
    for (auto [key, value] : { std::pair { u"alpha", 128 }, { u"grow", 1 }, { u"save_aspect_ratio", 1 } })
        EXPECT_EQ(skin->get_int(child(1), key, 0), value);
    EXPECT_EQ(skin->get_string(child(1), u"delay", u""), u"2");
    EXPECT_EQ(skin->get_string(child(2), u"type", u""), u"htable");
    // The clip is reached through the htable, which shows that a container inside the form keeps
    // its own children.
    EXPECT_EQ(skin->get_int(skin->child(child(2), 0), u"table_ratio", 0), 1);
    EXPECT_EQ(skin->get_string(skin->child(child(2), 0), u"type", u""), u"clip");
    EXPECT_EQ(skin->get_string(child(3), u"type", u""), u"vtable");
    EXPECT_EQ(skin->get_string(child(4), u"bind_key", u""), u"SOFT_LEFT");
    EXPECT_EQ(skin->get_string(child(4), u"text", u""), u"Ok");
    // Doubled like the picture points: 0,4 gives 0,8 and 0,6 gives 0,12.
    EXPECT_EQ(skin->get_point(child(5), u"scroll_border_min", {}), Point(0, 8));
    EXPECT_EQ(skin->get_point(child(5), u"scroll_border_max", {}), Point(0, 12));
    EXPECT_EQ(skin->get_int(child(5), u"grow", 0), 1);
    EXPECT_EQ(skin->get_int(child(5), u"highlight_alpha", 0), 128);
    EXPECT_EQ(skin->get_picture(child(5), u"highlight", Picture()).size(), Size(20, 16));
    EXPECT_EQ(skin->get_string(child(6), u"text", u""), u"Go");
    EXPECT_EQ(skin->get_int(child(6), u"movie", 0), 1);
    EXPECT_EQ(skin->get_string(child(6), u"delay", u""), u"1e-1");
    EXPECT_EQ(skin->get_string(child(7), u"type", u""), u"progress");
    EXPECT_EQ(skin->get_int(child(8), u"table_ratio", 0), 7);
}

TEST_F(SkinCompilerTest, ControlValuesAreChecked)
{
    // The size sets the limits for the cases: 11,8 is one column past the right edge. In the case
    // with 5,5 and 4,4 the points lie inside the picture, but the border starts after it ends.
    write_solid_png("back.png", 10, 8);
    struct Case {
        char const* what;
        std::string node;
        char const* message;
    } const cases[] = {
        { "a key name outside the table", R"(<button bind_key="soft_left"/>)", "is not one of the key names" },
        { "an empty key name", R"(<button bind_key=""/>)", "is not one of the key names" },
        { "a delay that is no number", R"(<multinode delay="soon"/>)", "takes a number" },
        { "a delay with more after the number", R"(<node delay="1.5s"/>)", "takes a number" },
        { "a ratio that is no integer", R"(<node table_ratio="1.5"/>)", "takes an integer" },
        { "a picture point past the picture", R"(<image src="back.png 0,0 2,2 4,4 11,8"/>)", "lies outside back.png" },
        { "picture points out of order", R"(<image src="back.png 0,0 5,5 4,4 10,8"/>)", "out of order" },
        { "a picture of three points", R"(<image src="back.png 0,0 2,2 4,4"/>)", "takes a picture" },
        { "a picture point that is negative", R"(<vlist highlight="back.png -1,0 2,2 4,4 10,8"/>)", "unsigned 16 bits" },
        { "a mask that is not a PNG", R"(<image mask="back.bmp"/>)", "a .png file" },
        { "a key of another type", R"(<color src="back.png"/>)", "unknown key src for node type color" },
    };
    // The node under test stands alone on the third line, after the skin and node tags, so one
    // expected line number serves every case. A case has to stay on a single line for that to
    // hold.
    for (auto const& c : cases)
        expect_error("<skin>\n<node name=\"A\">\n" + c.node + "\n</node></skin>", 3, c.message, c.what);
}

TEST_F(SkinCompilerTest, TemplatesAreCopiedWhereTheyAreUsed)
{
    // Covers a template used directly, one used inside another template, and one used at the top
    // level, where the name makes the copy a named node. pill comes before row because a template
    // must be defined before its use.
    std::string const xml = R"(<skin>
  <template name="pill">
    <button bind_key="SOFT_LEFT" design_size="40,20"><node id="#normal"/></button>
  </template>
  <template name="row">
    <node design_size="0,30"><use template="pill" id="in_row"/></node>
  </template>
  <node name="Form">
    <use template="pill" id="ok" bind_key="SOFT_RIGHT"><text id="#text"/></use>
    <use template="row"/>
  </node>
  <use template="row" name="Row" id="named"/>
</skin>)";
    ASSERT_EQ(compile(xml), "");
    // Loaded at class 0, so design_size comes back as written, 40,20.
    auto skin = load();
    auto const* form = skin->find_node(u"Form");
    ASSERT_EQ(skin->child_count(form), 2);
    auto const* ok = skin->child(form, 0);
    EXPECT_EQ(skin->get_string(ok, u"type", u""), u"button");
    EXPECT_EQ(skin->get_string(ok, u"id", u""), u"ok");
    EXPECT_EQ(skin->get_string(ok, u"bind_key", u""), u"SOFT_RIGHT") << "the use's attribute replaces the template's";
    EXPECT_EQ(skin->get_point(ok, u"design_size", {}), Point(40, 20));
    // One child comes from the template and one from the use, in that order.
    ASSERT_EQ(skin->child_count(ok), 2);
    EXPECT_EQ(skin->get_string(skin->child(ok, 0), u"id", u""), u"#normal");
    EXPECT_EQ(skin->get_string(skin->child(ok, 1), u"id", u""), u"#text") << "the use's children follow";
    // The second child is row's own node, and the pill copied inside it carries the id given
    // within the template.
    auto const* row = skin->child(form, 1);
    EXPECT_EQ(skin->get_string(skin->child(row, 0), u"id", u""), u"in_row");
    auto const* named = skin->find_node(u"Row");
    ASSERT_NE(named, nullptr);
    // The template's node has no id of its own; this one comes from the use.
    EXPECT_EQ(skin->get_string(named, u"id", u""), u"named");
    // The name serves to find the node and is not stored among its attributes, so the lookup
    // returns the fallback.
    EXPECT_EQ(skin->get_string(named, u"name", u"none"), u"none");
}

TEST_F(SkinCompilerTest, TemplateErrors)
{
    struct Case {
        char const* what;
        std::string xml;
        int line;
        // A part of the error text is enough; expect_error compares the file and line separately.
        // For a repeated name the line is that of the second template, and for a use before its
        // template it is that of the use.
        char const* message;
    } const cases[] = {
        { "a use before its template", "<skin>\n<node name=\"A\"><use template=\"t\"/></node>\n<template name=\"t\"><node/></template></skin>",
            2, "no template named t" },
        { "a use without a template", "<skin>\n<node name=\"A\">\n<use/></node></skin>", 3, "needs its template" },
        { "a template of two nodes", "<skin>\n<template name=\"t\"><node/><node/></template></skin>", 2, "holds one node" },
        { "an empty template", "<skin>\n<template name=\"t\"/></skin>", 2, "holds one node" },
        { "a template without a name", "<skin>\n<template><node/></template></skin>", 2, "takes its name" },
        { "a second template of one name", "<skin>\n<template name=\"t\"><node/></template>\n<template name=\"t\"><node/></template></skin>",
            3, "a second template named t" },
        { "an unused template is checked", "<skin>\n<template name=\"t\">\n<button bind_key=\"NONE\"/></template></skin>", 3,
            "is not one of the key names" },
    };
    // The description goes along so that a failure tells which case it was.
    for (auto const& c : cases)
        expect_error(c.xml, c.line, c.message, c.what);
}

} // namespace
