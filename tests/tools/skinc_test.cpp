#include "skinc_fixture.h"

#include "profile.h"
#include "schema.h"

#include <toolkit/skin/properties.h>

#include <device/control.h>

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace skinc;

TEST_F(SkinCompilerTest, EveryKeyRoundTripsThroughTheReader)
{
    write_solid_png("back.png", 10, 8);
    std::string const xml = R"(<skin>
  <node name="FormChat" id="chat" anchor_x="MIN_SIDE" anchor_y="CENTER_NO_SIZE" border_min="1,-2"
        design_size="240,320" border_max="-32768,32767" cache="1" cache_alpha="0x80" visibility_animation="flip">
    <text id="title" text="Hello" font="14 1 0 1 DeviceFixed" grow="1" grow_min="0" wrap="1" ellipsis="1"
          color="#2A6FDB" halign="JUSTIFY" valign="BOTTOM"/>
    <node id="inner"><text id="deep" text="Hello"/></node>
  </node>
  <node name="&#x1F600;"/>
  <node name="&#xFFFD;" id="late"/>
</skin>)";
    ASSERT_EQ(compile(xml), "");
    auto skin = load("test", 1);
    ASSERT_TRUE(skin->has_skin());
    auto const* chat = skin->find_node(u"FormChat");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(skin->get_string(chat, u"id", u""), u"chat");
    EXPECT_EQ(skin->get_string(chat, u"type", u""), u"node");
    EXPECT_EQ(skin->get_string(chat, u"anchor_x", u""), u"MIN_SIDE");
    EXPECT_EQ(skin->get_string(chat, u"anchor_y", u""), u"CENTER_NO_SIZE");
    EXPECT_EQ(skin->get_point(chat, u"border_min", {}), Point(2, -4));
    EXPECT_EQ(skin->get_point(chat, u"design_size", {}), Point(480, 640));
    EXPECT_EQ(skin->get_point(chat, u"border_max", {}), Point(-65536, 65534));
    EXPECT_EQ(skin->get_int(chat, u"cache", 0), 1);
    EXPECT_EQ(skin->get_int(chat, u"cache_alpha", 0), 128);
    EXPECT_EQ(skin->get_string(chat, u"visibility_animation", u""), u"flip");
    ASSERT_EQ(skin->child_count(chat), 2);
    auto const* title = skin->child(chat, 0);
    EXPECT_EQ(skin->get_string(title, u"type", u""), u"text");
    EXPECT_EQ(skin->get_string(title, u"text", u""), u"Hello");
    FontDesc const& font = skin->get_font(title, u"font", default_font()).description();
    EXPECT_EQ(font.size, 14);
    EXPECT_TRUE(font.bold);
    EXPECT_TRUE(font.underline);
    EXPECT_EQ(font.face, u"DeviceFixed");
    for (auto key : { u"grow", u"wrap", u"ellipsis" })
        EXPECT_EQ(skin->get_int(title, key, 0), 1);
    EXPECT_EQ(skin->get_int(title, u"grow_min", 7), 0);
    Colour const colour = skin->get_color(title, u"color", {});
    EXPECT_EQ((std::vector<int> { colour.r, colour.g, colour.b }), (std::vector<int> { 0x2A, 0x6F, 0xDB }));
    EXPECT_EQ(skin->get_string(title, u"halign", u""), u"JUSTIFY");
    EXPECT_EQ(skin->get_string(title, u"valign", u""), u"BOTTOM");
    EXPECT_EQ(skin->get_string(skin->child(skin->child(chat, 1), 0), u"id", u""), u"deep");
    // One string for every use of the same text.
    EXPECT_EQ(std::count(skin->strings().begin(), skin->strings().end(), u"Hello"), 1);
    EXPECT_NE(skin->find_node(u"\U0001F600"), nullptr);
    EXPECT_EQ(skin->get_string(skin->find_node(u"\uFFFD"), u"id", u""), u"late");
}

TEST_F(SkinCompilerTest, PicturesConvertToTheToolkitsBitmaps)
{
    // Transparent, opaque, a colour that would equal the key colour, and partial alpha.
    RgbaImage image { 4, 1, { { 1, 2, 3, 0 }, { 255, 255, 255, 255 }, { 255, 0, 255, 255 }, { 10, 20, 30, 128 } } };
    ConvertedPicture converted;
    std::string why;
    EXPECT_FALSE(convert_picture(image, false, false, converted, why));
    EXPECT_NE(why.find("mask"), std::string::npos);
    ASSERT_TRUE(convert_picture(image, false, true, converted, why));
    EXPECT_EQ(converted.pixels, (std::vector<std::uint16_t> { 0xF81F, 0xFFDF, 0xF81E, 0x0883 }));
    EXPECT_EQ(converted.mask, (std::vector<std::uint16_t> { 0, 31, 31, 16 }));
    ASSERT_TRUE(convert_picture(image, true, true, converted, why));
    EXPECT_EQ(converted.pixels, (std::vector<std::uint16_t> { 0xF81F, 0xFFFF, 0xF83F, 0x08A3 }));

    // Through the compiler: the BMP and its mask load, the picture's points are the whole one.
    write_png("card.png", 4, 1, image.pixels);
    ASSERT_EQ(compile(R"(<skin><picture file="card.png" mask="1"/><node name="N"/></skin>)"), "");
    auto skin = load();
    ASSERT_TRUE(skin->has_skin());
    ASSERT_EQ(skin->pictures().size(), 1u);
    EXPECT_EQ(skin->pictures()[0].source().size(), Size(4, 1));
    EXPECT_TRUE(std::filesystem::exists(folder / "card_mask.bmp"));
}

TEST_F(SkinCompilerTest, ErrorsNameTheSourceLine)
{
    write_solid_png("back.png", 10, 8);
    struct Case {
        char const* what;
        std::string xml;
        int line;
        char const* message;
    } const cases[] = {
        { "not XML", "<skin>\n<node name=\"A\">\n</skin>", 3, "" },
        { "an unknown key", "<skin>\n<node name=\"A\" colour=\"#000000\"/>\n</skin>", 2, "unknown key colour" },
        { "an unregistered type", "<skin>\n<node name=\"A\">\n<widget/>\n</node></skin>", 3, "node type widget is not registered" },
        { "an integer that is not", "<skin>\n<node name=\"A\" cache=\"1x\"/></skin>", 2, "takes an integer" },
        { "a point out of 16 bits", "<skin>\n\n<node name=\"A\" border_min=\"40000,0\"/></skin>", 3, "signed 16 bits" },
        { "a point of one number", "<skin><node name=\"A\" border_min=\"4\"/></skin>", 1, "a point" },
        { "a bad colour", "<skin>\n<node name=\"A\"><text color=\"blue\"/></node></skin>", 2, "a colour" },
        { "an anchor outside its table", "<skin>\n<node name=\"A\" anchor_x=\"min_side\"/></skin>", 2, "not a anchor name" },
        { "an alignment outside its table", "<skin>\n<node name=\"A\"><text halign=\"MIDDLE\"/></node></skin>", 2,
            "horizontal alignment" },
        { "a transition outside its table", "<skin>\n<node name=\"A\" visibility_animation=\"Scale\"/></skin>", 2,
            "transition" },
        { "a bad font", "<skin>\n<node name=\"A\"><text font=\"big 0 0 0 Tahoma\"/></node></skin>", 2, "a font" },
        { "a font too large", "<skin>\n<node name=\"A\"><text font=\"201 0 0 0 Tahoma\"/></node></skin>", 2, "a font" },
        { "a second node of one name", "<skin>\n<node name=\"A\"/>\n<node name=\"A\"/></skin>", 3, "a second node named A" },
        { "a named node without its name", "<skin>\n<node/></skin>", 2, "needs a name" },
        { "type given as a key", "<skin>\n<node name=\"A\" type=\"text\"/></skin>", 2, "type is the element's name" },
        { "a key given twice", "<skin>\n<node name=\"A\"><text id=\"a\" id=\"b\"/></node></skin>", 2, "" },
        { "a missing picture file", "<skin>\n<picture file=\"none.png\"/></skin>", 2, "cannot read the PNG" },
        { "a picture outside the folder", "<skin>\n<picture file=\"../x.png\"/></skin>", 2, "beside the skin source" },
        { "a bad picture option", "<skin>\n<picture file=\"back.png\" opaque=\"yes\"/></skin>", 2, "0 or 1" },
    };
    for (auto const& c : cases) {
        std::string const error = compile(c.xml);
        std::string const where = (folder / "test.xml").string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(SkinCompilerTest, LimitsOfTheFormatAreErrors)
{
    // More than 256 pictures: the index is one byte.
    std::string many = "<skin>\n";
    for (int i = 0; i < 257; ++i) {
        write_solid_png("p" + std::to_string(i) + ".png", 1, 1);
        many += "<picture file=\"p" + std::to_string(i) + ".png\"/>\n";
    }
    many += "</skin>";
    EXPECT_NE(compile(many).find("more than 256 pictures"), std::string::npos);

    // More than 65,536 strings.
    std::string strings = "<skin>\n<node name=\"A\">\n";
    for (int i = 0; i <= 65536; ++i)
        strings += "<node id=\"s" + std::to_string(i) + "\"/>\n";
    strings += "</node></skin>";
    EXPECT_NE(compile(strings).find("more than 65,536 strings"), std::string::npos);

    // A record over 64 KiB: 16,400 children take 65,600 bytes of offsets.
    std::string wide = "<skin>\n<node name=\"A\">\n";
    for (int i = 0; i < 16400; ++i)
        wide += "<node/>\n";
    wide += "</node></skin>";
    EXPECT_NE(compile(wide).find(":2: the node's record is over 64 KiB"), std::string::npos);

    // Names past the first 64 KiB of the file.
    std::string names = "<skin>\n";
    for (int i = 0; i < 3000; ++i)
        names += "<node name=\"a_rather_long_node_name_number_" + std::to_string(i) + "\"/>\n";
    names += "</skin>";
    EXPECT_NE(compile(names).find("the names pass the first 65,536 bytes"), std::string::npos);

}

TEST_F(SkinCompilerTest, TheProgramProfileNeedsWhatTheProgramBinds)
{
    EXPECT_NE(compile("<skin><node name=\"FormMain\"/></skin>", "test", true).find("binds the node FormSplash"),
        std::string::npos);
    EXPECT_EQ(compile("<skin><node name=\"FormSplash\"/></skin>", "test", true), "");
    EXPECT_EQ(profile("none"), nullptr);
}

TEST_F(SkinCompilerTest, TheFirstSkinsCompiledByTheBuildLoad)
{
    for (char16_t const* name : { u"default", u"splash" }) {
        std::string const path = std::string(PARVELA_INSTALL_DIR) + "/skins/bin/" + std::string(name, name + std::char_traits<char16_t>::length(name));
        // Copied onto the phone as the installer will.
        for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
        auto skin = load(std::string(name, name + std::char_traits<char16_t>::length(name)));
        ASSERT_TRUE(skin->has_skin()) << path;
        auto const* splash = skin->find_node(u"FormSplash");
        ASSERT_NE(splash, nullptr);
        EXPECT_FALSE(skin->pictures().empty());
        EXPECT_FALSE(skin->fonts().empty());
        EXPECT_FALSE(skin->strings().empty());
        EXPECT_GT(skin->pictures()[0].source().size().x, 1) << "a real bitmap, not the empty picture";
    }
}

} // namespace
