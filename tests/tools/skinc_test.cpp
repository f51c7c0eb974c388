/*
 * Checks the skin compiler from both ends: sources are compiled through the fixture and either
 * read back with the toolkit's reader or expected to fail with a given error, while the picture
 * converter, the source reader and the skinc program are also called directly. compile() returns
 * empty text on success and the error otherwise, so one call serves both kinds of test. load()
 * reads from the fixture's folder, so a skin has to be compiled or copied there first. Errors in a
 * source are expected to start with its path and line, and tables of cases compare that prefix
 * before the wording.
 */
#include "skinc_fixture.h"

#include "compiler_limits.h"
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
    // Holds the edges of the formats: border_max uses the lowest and highest signed 16-bit
    // numbers, cache_alpha is hexadecimal, and "Hello" is used by two nodes so that sharing of
    // strings can be counted.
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
    // Loaded with 1 as second argument, the reader doubles points: 1,-2 comes back as 2,-4 and
    // 240,320 as 480,640. Font sizes are not doubled; the 14 below stays 14.
    auto skin = load("test", 1);
    ASSERT_TRUE(skin->has_skin());
    auto const* chat = skin->find_node(u"FormChat");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(skin->get_string(chat, u"id", u""), u"chat");
    // No attribute called type is in the source; the compiler stores the element's name under that
    // key.
    EXPECT_EQ(skin->get_string(chat, u"type", u""), u"node");
    EXPECT_EQ(skin->get_string(chat, u"anchor_x", u""), u"MIN_SIDE");
    EXPECT_EQ(skin->get_string(chat, u"anchor_y", u""), u"CENTER_NO_SIZE");
    EXPECT_EQ(skin->get_point(chat, u"border_min", {}), Point(2, -4));
    EXPECT_EQ(skin->get_point(chat, u"design_size", {}), Point(480, 640));
    // Doubling the 16-bit extremes gives -65536 and 65534, which no longer fit 16 bits, so the
    // reader has to widen before it scales.
    EXPECT_EQ(skin->get_point(chat, u"border_max", {}), Point(-65536, 65534));
    EXPECT_EQ(skin->get_int(chat, u"cache", 0), 1);
    EXPECT_EQ(skin->get_int(chat, u"cache_alpha", 0), 128);
    EXPECT_EQ(skin->get_string(chat, u"visibility_animation", u""), u"flip");
    // An assertion and not an expectation, because the lines below go on to fetch both children by
    // index.
    ASSERT_EQ(skin->child_count(chat), 2);
    auto const* title = skin->child(chat, 0);
    EXPECT_EQ(skin->get_string(title, u"type", u""), u"text");
    EXPECT_EQ(skin->get_string(title, u"text", u""), u"Hello");
    FontDesc const& font = skin->get_font(title, u"font", default_font()).description();
    // The font text 14 1 0 1 sets size, bold, italic and underline in that order, so bold and
    // underline are on.
    EXPECT_EQ(font.size, 14);
    EXPECT_TRUE(font.bold);
    EXPECT_TRUE(font.underline);
    EXPECT_EQ(font.face, u"DeviceFixed");
    for (auto key : { u"grow", u"wrap", u"ellipsis" })
        EXPECT_EQ(skin->get_int(title, key, 0), 1);
    // The stored value is 0, so the fallback has to be something else: with 0 as fallback a lost
    // key would look the same as a kept one.
    EXPECT_EQ(skin->get_int(title, u"grow_min", 7), 0);
    Colour const colour = skin->get_color(title, u"color", {});
    EXPECT_EQ((std::vector<int> { colour.r, colour.g, colour.b }), (std::vector<int> { 0x2A, 0x6F, 0xDB }));
    EXPECT_EQ(skin->get_string(title, u"halign", u""), u"JUSTIFY");
    EXPECT_EQ(skin->get_string(title, u"valign", u""), u"BOTTOM");
    EXPECT_EQ(skin->get_string(skin->child(skin->child(chat, 1), 0), u"id", u""), u"deep");
    // One string for every use of the same text.
    EXPECT_EQ(std::count(skin->strings().begin(), skin->strings().end(), u"Hello"), 1);
    // These two names order differently by code point and by UTF-16 unit: U+1F600 is the larger
    // code point, but its first unit 0xD83D is below 0xFFFD. Any lookup that relies on sorted
    // names needs the writer and the reader to agree on one order, and finding both names shows
    // that they do.
    EXPECT_NE(skin->find_node(u"\U0001F600"), nullptr);
    EXPECT_EQ(skin->get_string(skin->find_node(u"\uFFFD"), u"id", u""), u"late");
}

TEST_F(SkinCompilerTest, EditsTakeTheTextKeysWithTheirOwnAndLabelEditsTheHint)
{
    // The hint text stands twice, on the label_edit itself and on its #text child. The edit child
    // mixes keys that text nodes also have, such as font and wrap, with background_color and
    // capitalize.
    std::string const xml = R"(<skin>
  <node name="Reply">
    <label_edit id="field" text="Type here">
      <edit id="#edit" font="10 0 0 0 DeviceFixed" wrap="1" color="#102030" background_color="#FFFFF0" capitalize="1"/>
      <text id="#text" text="Type here"/>
    </label_edit>
  </node>
</skin>)";
    ASSERT_EQ(compile(xml), "");
    auto skin = load("test", 1);
    ASSERT_TRUE(skin->has_skin());
    auto const* field = skin->child(skin->find_node(u"Reply"), 0);
    EXPECT_EQ(skin->get_string(field, u"type", u""), u"label_edit");
    EXPECT_EQ(skin->get_string(field, u"text", u""), u"Type here");
    auto const* edit = skin->child(field, 0);
    EXPECT_EQ(skin->get_int(edit, u"capitalize", 0), 1);
    EXPECT_EQ(skin->get_int(edit, u"wrap", 0), 1);
    // Blue is the one channel of #FFFFF0 that differs from white, so it tells the stored colour
    // from a plain white.
    EXPECT_EQ(skin->get_color(edit, u"background_color", {}).b, 0xF0);
    // A label edit is no text: its font is refused.
    std::string const wrong = "<skin>\n<node name=\"A\"><label_edit\n font=\"10 0 0 0 Tahoma\"/></node></skin>";
    // The message after << is evaluated only when the check fails, so the second compile normally
    // does not run.
    EXPECT_NE(compile(wrong).find("unknown key font for node type label_edit"), std::string::npos) << compile(wrong);
}

TEST_F(SkinCompilerTest, PicturesConvertToTheToolkitsBitmaps)
{
    // Transparent, opaque, a colour that would equal the key colour, and partial alpha.
    RgbaImage image { 4, 1, { { 1, 2, 3, 0 }, { 255, 255, 255, 255 }, { 255, 0, 255, 255 }, { 10, 20, 30, 128 } } };
    ConvertedPicture converted;
    std::string why;
    // The last pixel has alpha 128, which cannot be shown by a key colour alone; without a mask
    // the conversion is refused and the reason mentions the mask.
    EXPECT_FALSE(convert_picture(image, false, false, converted, why));
    EXPECT_NE(why.find("mask"), std::string::npos);
    ASSERT_TRUE(convert_picture(image, false, true, converted, why));
    // Pixels are 5-6-5 words and 0xF81F is the key for transparent ones. With the second argument
    // false the lowest green bit is cleared: white 0xFFFF becomes 0xFFDF, and 10, 20, 30 becomes
    // 0x0883 instead of 0x08A3. Real magenta would equal the key and turn transparent, so its blue
    // drops by one to 0xF81E.
    EXPECT_EQ(converted.pixels, (std::vector<std::uint16_t> { 0xF81F, 0xFFDF, 0xF81E, 0x0883 }));
    // Alpha is scaled to 0 through 31: 255 gives 31 and 128 gives 16.
    EXPECT_EQ(converted.mask, (std::vector<std::uint16_t> { 0, 31, 31, 16 }));
    ASSERT_TRUE(convert_picture(image, true, true, converted, why));
    // With the second argument true all six green bits are kept, so white stays 0xFFFF. Magenta is
    // now moved off the key by one step of green, 0xF81F to 0xF83F.
    EXPECT_EQ(converted.pixels, (std::vector<std::uint16_t> { 0xF81F, 0xFFFF, 0xF83F, 0x08A3 }));

    // Through the compiler: the BMP and its mask load, the picture's points are the whole one.
    write_png("card.png", 4, 1, image.pixels);
    // mask="1" is required here, since the picture still holds the pixel of partial alpha that was
    // refused above.
    ASSERT_EQ(compile(R"(<skin><picture file="card.png" mask="1"/><node name="N"/></skin>)"), "");
    auto skin = load();
    ASSERT_TRUE(skin->has_skin());
    ASSERT_EQ(skin->pictures().size(), 1u);
    EXPECT_EQ(skin->pictures()[0].source().size(), Size(4, 1));
    EXPECT_TRUE(std::filesystem::exists(folder / "card_mask.bmp"));
}

// Each error names the file and the line of the attribute at fault (not where its tag ends), and
// what would have been allowed.
TEST_F(SkinCompilerTest, ErrorsNameTheSourceLineAndWhatIsAllowed)
{
    // The picture cases need a file that exists; otherwise they would stop at the missing PNG and
    // not reach the option or the duplicate they are about.
    write_solid_png("back.png", 10, 8);
    // Built from the registered types in their own order, so a newly registered type changes the
    // expected text along with the compiler's and this test needs no edit.
    std::string types;
    for (auto const& type : node_types())
        types += (types.empty() ? "" : ", ") + type;
    // An empty message or allowed text matches any error, because find("") returns 0. Such a case
    // still checks the file and the line. It is used where the wording is not pinned, as for
    // broken XML and repeated attributes.
    struct Case {
        char const* what;
        std::string xml;
        int line;
        std::string message;
        std::string allowed;
    } const cases[] = {
        { "not XML", "<skin>\n<node name=\"A\">\n</skin>", 3, "", "" },
        { "an unknown key", "<skin>\n<node name=\"A\"\n  colour=\"#000000\"\n  id=\"a\"/>\n</skin>", 3,
            "unknown key colour for node type node", "its keys are id, anchor_x, anchor_y, border_min" },
        { "an unregistered type", "<skin>\n<node name=\"A\">\n<widget/>\n</node></skin>", 3, "node type widget is not registered",
            "the types are " + types },
        { "an integer that is not", "<skin>\n<node name=\"A\"\n cache=\"1x\"/></skin>", 3, "key cache takes an integer, not \"1x\"", "" },
        { "a point out of 16 bits", "<skin>\n\n<node name=\"A\" id=\"a\"\n\n border_min=\"40000,0\"/></skin>", 5, "signed 16 bits", "" },
        { "a point of one number", "<skin><node name=\"A\" border_min=\"4\"/></skin>", 1, "a point", "" },
        { "a bad colour", "<skin>\n<node name=\"A\"><text id=\"t\"\n color=\"blue\"/></node></skin>", 3, "a colour #RRGGBB", "" },
        { "an anchor outside its table", "<skin>\n<node name=\"A\"\n  anchor_x=\"min_side\"/></skin>", 3,
            "key anchor_x: \"min_side\" is not one of the anchor names", "MIN_SIDE, BOTH_SIDE, MAX_SIDE, RATIO, CENTER," },
        { "an alignment outside its table", "<skin>\n<node name=\"A\"><text\n halign=\"MIDDLE\"/></node></skin>", 3,
            "horizontal alignment names", "LEFT, CENTER, RIGHT, JUSTIFY" },
        { "a transition outside its table", "<skin>\n<node name=\"A\" id=\"a\"\n visibility_animation=\"Scale\"/></skin>", 3,
            "transition names", "scale, pop, right, bottom, left, top, flip" },
        { "a bad font", "<skin>\n<node name=\"A\"><text font=\"big 0 0 0 Tahoma\"/></node></skin>", 2, "a font", "" },
        { "a font too large", "<skin>\n<node name=\"A\"><text font=\"201 0 0 0 Tahoma\"/></node></skin>", 2, "a font", "" },
        { "a second node of one name", "<skin>\n<node name=\"A\"/>\n<node name=\"A\"/></skin>", 3, "a second node named A", "" },
        { "a named node without its name", "<skin>\n<node/></skin>", 2, "needs a name", "" },
        { "type given as a key", "<skin>\n<node name=\"A\"\n type=\"text\"/></skin>", 3, "type is the element's name", "" },
        { "a key given twice", "<skin>\n<node name=\"A\"><text id=\"a\" id=\"b\"/></node></skin>", 2, "", "" },
        { "text inside a node", "<skin>\n<node name=\"A\">\nwords</node></skin>", 3, "text inside <node>", "" },
        { "CDATA inside a node", "<skin>\n<node name=\"A\">\n<![CDATA[words]]></node></skin>", 3, "text inside <node>", "" },
        { "blank CDATA inside <skin>", "<skin>\n<![CDATA[ ]]>\n<node name=\"A\"/></skin>", 2, "text inside <skin>", "" },
        { "two children of one id", "<skin>\n<node name=\"A\">\n<node id=\"x\"/>\n<text\n id=\"x\"/></node></skin>", 5,
            "a second child with id x under one node", "(the first at line 3)" },
        { "a missing picture file", "<skin>\n<picture file=\"none.png\"/></skin>", 2, "cannot read the PNG", "" },
        { "a picture outside the folder", "<skin>\n<picture file=\"../x.png\"/></skin>", 2, "beside the skin source", "" },
        { "a second <picture> of one file", "<skin>\n<picture file=\"back.png\"/>\n<picture file=\"back.png\" opaque=\"1\"/></skin>",
            3, "a second <picture> for back.png", "(the first at line 2)" },
        { "a bad picture option", "<skin>\n<picture file=\"back.png\"\n opaque=\"yes\"/></skin>", 3, "picture option opaque must be 0 or 1", "" },
        { "an unknown picture option", "<skin>\n<picture file=\"back.png\"\n\n alpha=\"1\"/></skin>", 4, "unknown picture option alpha",
            "the options are file, opaque and mask" },
    };
    for (auto const& c : cases) {
        std::string const error = compile(c.xml);
        std::string const where = (folder / "test.xml").string() + ":" + std::to_string(c.line) + ": ";
        // A source that compiled by mistake returns empty text, which cannot equal the prefix, so
        // cases without a message fail then too.
        EXPECT_EQ(error.substr(0, where.size()), where) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.allowed), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(SkinCompilerTest, IntegersAndPointsAreTrimmedAndIdsRepeatUnderOtherParents)
{
    // Blanks are allowed around an integer and around each number of a point. The id label occurs
    // twice, under row and under other; only children of one parent have to differ.
    ASSERT_EQ(compile(R"(<skin><node name="A" cache=" 1" cache_alpha="0x20 " border_min=" 3 , -4 ">
  <node id="row"><text id="label"/></node><node id="other"><text id="label"/></node>
</node></skin>)"),
        "");
    auto skin = load();
    ASSERT_TRUE(skin->has_skin());
    auto const* a = skin->find_node(u"A");
    EXPECT_EQ(skin->get_int(a, u"cache", 0), 1);
    EXPECT_EQ(skin->get_int(a, u"cache_alpha", 0), 32);
    // Loaded without a second argument, the point comes back as written and is not doubled.
    EXPECT_EQ(skin->get_point(a, u"border_min", {}), Point(3, -4));
}

TEST_F(SkinCompilerTest, AMissingSourceIsNamedWithoutALine)
{
    // Calls the reader directly, since the fixture's compile() would write the source file first.
    // The file name is followed straight by the message, with no line number between them.
    SkinSource source;
    SourceError error;
    std::string const file = (folder / "absent.xml").string();
    EXPECT_FALSE(read_skin_source(file, source, error));
    EXPECT_EQ(error.text(), file + ": cannot read the source: No such file or directory");
}

// Chains of n nodes below the named node A, each on a line of its own (the k-th on line k + 2).
std::string nested(int levels)
{
    std::string xml = "<skin>\n<node name=\"A\">\n";
    for (int i = 0; i < levels; ++i)
        xml += "<node>\n";
    for (int i = 0; i < levels; ++i)
        xml += "</node>";
    return xml + "</node></skin>";
}

// The named node A on line 2 expanding to that many elements: children of ten elements each (a
// node record holds some 16,000 child offsets at most), then single ones.
std::string expanding_to(int elements)
{
    // A counts as an element itself, so elements - 1 are left to place. For 100,000 that is
    // 99,999: 9,999 groups of ten and 9 single nodes, 10,008 direct children, which stays below
    // the limit of one record.
    std::string xml = "<skin>\n<node name=\"A\">\n";
    // One parent with nine empty children, ten elements in all.
    std::string group = "<node>";
    for (int i = 0; i < 9; ++i)
        group += "<node/>";
    group += "</node>";
    for (int left = elements - 1; left > 0;) {
        // Both lines test the same left, so the text added and the count taken off agree; with
        // fewer than ten left it goes on one at a time and ends exactly at 0.
        xml += left >= 10 ? group : "<node/>";
        left -= left >= 10 ? 10 : 1;
    }
    return xml + "\n</node></skin>";
}

// Every limit of the reader is the compiler's too: what the reader would refuse does not compile,
// with the line where the limit is passed; the largest it takes compiles and loads.
TEST_F(SkinCompilerTest, TheReadersLimitsAreErrorsWithTheirLines)
{
    // max_picture_side itself is the largest side that is taken, so wide.png must load, while the
    // next two pictures are one pixel over in width and in height.
    write_solid_png("wide.png", max_picture_side, 1);
    write_png("too_wide.png", max_picture_side + 1, 1, std::vector<Rgba>(std::size_t(max_picture_side + 1), Rgba { 1, 2, 3, 255 }));
    write_solid_png("tall.png", 1, max_picture_side + 1);
    // The files really exist, so these cases fail on the name and not on a missing picture. Taking
    // .png off "...png" leaves "..", the name the error reports.
    for (char const* name : { "a:b.png", "...png" })
        write_solid_png(name, 1, 1);
    // Limits come in pairs where both sides matter: 64 levels and 65, 100,000 elements and
    // 100,001, 4096 pixels and 4097. Depths of 255 and 300 must give the same line and message as
    // 65, because the first node past the limit is the one reported, whatever the XML parser
    // thinks of the rest.
    struct Case {
        char const* what;
        std::string xml;
        int line; // 0: compiles, and the reader takes it
        char const* message;
    } const cases[] = {
        { "64 levels below the named node", nested(64), 0, "" },
        { "65 levels", nested(65), 67, "children nested more than 64 levels below their named node" },
        { "255 levels", nested(255), 67, "children nested more than 64 levels below their named node" },
        { "300 levels, past libxml2's own limit", nested(300), 67, "children nested more than 64 levels below their named node" },
        { "100,000 elements", expanding_to(100000), 0, "" },
        { "100,001 elements", expanding_to(100001), 2, "node A expands to 100001 elements, more than the reader takes (100000)" },
        { "a picture name with a drive", "<skin>\n<picture file=\"a:b.png\"/></skin>", 2, "would leave the skin's folder" },
        { "a picture named ..", "<skin>\n\n<picture file=\"...png\"/></skin>", 3, "the picture name .. would leave" },
        { "a picture 4096 wide", "<skin><picture file=\"wide.png\"/></skin>", 0, "" },
        { "a picture 4097 wide", "<skin>\n<picture file=\"too_wide.png\"/></skin>", 2, "is 4097 x 1: pictures are at most 4096 pixels on a side" },
        { "a picture 4097 high", "<skin>\n<picture file=\"tall.png\"/></skin>", 2, "is 1 x 4097" },
    };
    for (auto const& c : cases) {
        std::string const error = compile(c.xml);
        if (c.line == 0) {
            EXPECT_EQ(error, "") << c.what;
            // Compiling is only half of the claim; the reader has to accept the same skin at its
            // limit.
            EXPECT_TRUE(load()->has_skin()) << c.what;
            continue;
        }
        std::string const where = (folder / "test.xml").string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(SkinCompilerTest, LimitsOfTheFormatAreErrors)
{
    // More than 256 pictures: the index is one byte.
    std::string many = "<skin>\n";
    // 257 is one more than the indexes 0 to 255 can address. Each picture needs a file of its own,
    // because a second <picture> for one file is an error of its own.
    for (int i = 0; i < 257; ++i) {
        write_solid_png("p" + std::to_string(i) + ".png", 1, 1);
        many += "<picture file=\"p" + std::to_string(i) + ".png\"/>\n";
    }
    many += "</skin>";
    EXPECT_NE(compile(many).find("more than 256 pictures"), std::string::npos);

    // More than 65,536 strings.
    std::string strings = "<skin>\n<node name=\"A\">\n";
    // The bound is inclusive, giving 65,537 different ids from s0 to s65536. Node A then also has
    // far more children than one record holds, so the string limit has to be the error reported.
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
    // Each name has at least 32 characters, so 3,000 of them pass 65,536 even at one byte a
    // character, while the count of strings stays well within its own limit.
    for (int i = 0; i < 3000; ++i)
        names += "<node name=\"a_rather_long_node_name_number_" + std::to_string(i) + "\"/>\n";
    names += "</skin>";
    EXPECT_NE(compile(names).find("the names pass the first 65,536 bytes"), std::string::npos);

}

// The command line: options are never taken for files, and the schema is there to read.
TEST_F(SkinCompilerTest, TheCommandLineRefusesWhatItDoesNotKnow)
{
    std::string const source = (folder / "cli.xml").string();
    std::ofstream(source) << "<skin><node name=\"FormSplash\"/></skin>";
    std::string const out = (folder / "out").string();
    // Exit code 2 stands for a command line that is not understood and 1 for a source that cannot
    // be read; the successful runs at the end return 0.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err; // in the standard error
    } const cases[] = {
        { { "-x", source }, 2, "skinc: unknown option -x (skinc --help gives the usage)" },
        { { "--profile" }, 2, "--profile needs the profile's name" },
        { { "--profile", "other", source, out }, 2, "no profile other" },
        { { source }, 2, "give the source and the output folder" },
        { { (folder / "absent.xml").string(), out }, 1, "absent.xml: cannot read the source: No such file or directory" },
    };
    for (auto const& c : cases) {
        // The first argument is the program itself, followed by those of the case.
        std::vector<std::string> argv { PARVELA_SKINC };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::ProgramRun const run = test::run_program(device.root(), argv);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // The output folder must not even be created when a run is refused. This works only
        // because nothing has written to it yet, so the successful run has to stay after this
        // loop.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err << ": nothing written";
        EXPECT_FALSE(std::filesystem::exists("-x")) << "an option is not a file";
    }
    // Asked for, the usage goes to standard output with code 0, unlike the refusals above, which
    // write to standard error.
    test::ProgramRun const help = test::run_program(device.root(), { PARVELA_SKINC, "--help" });
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("skinc --schema"), std::string::npos);
    test::ProgramRun const schema = test::run_program(device.root(), { PARVELA_SKINC, "--schema" });
    EXPECT_EQ(schema.code, 0);
    for (char const* part : { "\n  node\n", "    anchor_x: string (anchor)\n", "    design_size: point\n",
             "  anchor: MIN_SIDE, BOTH_SIDE,", "  transition: scale,", "children nest at most 64 levels",
             "at most 100000 elements", "at most 4096 pixels on a side" })
        EXPECT_NE(schema.out.find(part), std::string::npos) << part;
    // The splash profile accepts this source because FormSplash is the only node in it. The output
    // takes the source's name with the extension .skin.
    EXPECT_EQ(test::run_program(device.root(), { PARVELA_SKINC, "--profile", "splash", source, out }).code, 0);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(out) / "cli.skin"));
}

TEST_F(SkinCompilerTest, TheProfilesNeedWhatTheProgramBinds)
{
    // A skin with what the program profile asks for. The cases below search this text literally,
    // including line breaks and indentation, so changing its layout can make a search miss.
    // Children need not be direct: MenuElementRed has its #text inside an unnamed node and still
    // passes.
    std::string const menus = R"(
      <node name="FormSplash"/>
      <node name="Menu"><node id="panel" visibility_animation="pop"><vlist id="vlist" highlight="x.png"/></node></node>
      <node name="MenuElement"><text id="#text"/></node>
      <node name="MenuElementRed"><node><text id="#text"/></node></node>
      <node name="MenuElement4Buttons"><htable><button id="About"/><button id="Help"/><button id="Minimize"/>
        <button id="Exit"/></htable></node>
      <node name="FormContacts"><text id="title"/><vlist id="list"/><node><edit id="edit"/><button id="btnAdd"/>
        <button id="btnWrite"/></node><button id="btnClose"/><node id="hint"/><vtable id="ruler_table"/>
        <button id="ruler_button"/></node>
      <node name="ContactItem"><richtext id="title"/><richtext id="number"/><image id="active"/><image id="checkbox"/>
        <image id="checkbox_place"/></node>
      <node name="SMSItem"><richtext id="body"/><node id="day_node"><text id="day"/></node><text id="time"/>
        <multinode id="icon"/></node>
      <node name="SMSItemOut"><richtext id="body"/><node id="day_node"><text id="day"/></node><text id="time"/>
        <multinode id="icon"/></node>
      <node name="FormLink"><button id="btnInstall"/><button id="btnAbout"/></node>
      <node name="FormChat"><text id="title"/><text id="type"/><text id="symbols"/><vlist id="list"/><edit id="edit"/>
        <button id="btnClose"/><button id="btnTitle"/><button id="btnCopy"/><button id="btnMenu"/><button id="btnSend"/>
        <node id="list_offset"/><node id="scroll"><button id="scroll_button"/><node id="scroll_indicator"/></node></node>
      <node name="FormMain"><button id="btnNew"/><button id="btnMenu"/><vlist id="list"/></node>
      <node name="ChatItem"><text id="title"/><text id="type"/><text id="unread"/><text id="day"/><richtext id="body"/>
        <multinode id="icon"/></node>
      <node name="FormTemplates"><button id="btnClose"/><button id="btnAdd"/><vlist id="list"/><edit id="edit"/></node>
      <node name="TemplateItem"><richtext id="text"/></node>
      <node name="About"><node id="about_panel"><vlist id="list"/><button id="back"/></node></node>
      <node name="AboutElementTop"><text id="app"/><text id="version"/><text id="portal"/><button id="btn_portal"/>
        <button id="quor"/></node>
      <node name="FormAlert"><node><text id="title"/><richtext id="body"/></node><button id="btnView"/>
        <button id="btnCancel"/></node>)";
    write_solid_png("x.png", 4, 4);
    // The unchanged text must compile first; that ties each failure below to the single edit made
    // there. The third argument names the profile to check against.
    EXPECT_EQ(compile("<skin><picture file=\"x.png\"/>" + menus + "</skin>", "test", "program"), "");
    // Each case replaces from by to and expects error. Where a fragment occurs in several nodes,
    // from runs on into the next node's opening tag to pick the right one: the icon followed by
    // FormTemplates is ChatItem's, the one followed by SMSItemOut is SMSItem's. Some cases keep
    // the id and change only the type, such as vlist to node, which must be refused as well.
    struct Case {
        std::string from;
        std::string to;
        std::string error;
    } const cases[] = {
        { "<node name=\"FormSplash\"/>", "", "binds the node FormSplash, which the skin lacks" },
        { " visibility_animation=\"pop\"", "", ":3: Menu's panel needs a visibility_animation" },
        { " highlight=\"x.png\"", "", "Menu's vlist needs a highlight" },
        { "<vlist id=\"vlist\"", "<node id=\"vlist\"", "Menu needs a child vlist with id vlist" },
        { "<node><text id=\"#text\"/></node>", "", "MenuElementRed needs a child text with id #text" },
        { "<button id=\"Exit\"/>", "", "MenuElement4Buttons needs a child button with id Exit" },
        { "<vtable id=\"ruler_table\"/>", "", "FormContacts needs a child vtable with id ruler_table" },
        { "<button id=\"ruler_button\"/>", "", "FormContacts needs a child button with id ruler_button" },
        { "<image id=\"checkbox_place\"/>", "", "ContactItem needs a child image with id checkbox_place" },
        { "<multinode id=\"icon\"/></node>\n      <node name=\"FormTemplates\">", "</node>\n      <node name=\"FormTemplates\">",
            "ChatItem needs a child multinode with id icon" },
        { "<edit id=\"edit\"/></node>\n      <node name=\"TemplateItem\">", "</node>\n      <node name=\"TemplateItem\">",
            "FormTemplates needs a child edit with id edit" },
        { "<vlist id=\"list\"/></node>\n      <node name=\"ChatItem\">", "</node>\n      <node name=\"ChatItem\">",
            "FormMain needs a child vlist with id list" },
        { "<multinode id=\"icon\"/></node>\n      <node name=\"SMSItemOut\">", "</node>\n      <node name=\"SMSItemOut\">",
            "SMSItem needs a child multinode with id icon" },
        { "<text id=\"day\"/></node><text id=\"time\"/>\n        <multinode id=\"icon\"/></node>\n      <node name=\"FormLink\">",
            "</node><text id=\"time\"/>\n        <multinode id=\"icon\"/></node>\n      <node name=\"FormLink\">",
            "SMSItemOut needs a child text with id day" },
        { "<button id=\"btnAbout\"/>", "", "FormLink needs a child button with id btnAbout" },
        { "<button id=\"back\"/>", "", "About needs a child button with id back" },
        { "<button id=\"quor\"/>", "", "AboutElementTop needs a child button with id quor" },
        { "<node name=\"FormMain\"><button id=\"btnNew\"/><button id=\"btnMenu\"/><vlist id=\"list\"/></node>", "",
            "binds the node FormMain, which the skin lacks" },
        { "<node id=\"scroll_indicator\"/>", "", "FormChat needs a child node with id scroll_indicator" },
        { "<vlist id=\"list\"/><edit id=\"edit\"/>\n", "<vlist id=\"list\"/><text id=\"edit\"/>\n", "FormChat needs a child edit with id edit" },
        { "<richtext id=\"body\"/></node><button id=\"btnView\"/>", "</node><button id=\"btnView\"/>",
            "FormAlert needs a child richtext with id body" },
    };
    for (Case const& c : cases) {
        // Starts from a fresh copy each time, so edits do not add up.
        std::string changed = menus;
        // Replaces the first match only. If from is not found, replace() gets npos as its position
        // and throws std::out_of_range, so a stale case fails loudly.
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        std::string const error = compile("<skin><picture file=\"x.png\"/>" + changed + "</skin>", "test", "program");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The splash skin holds its one screen.
    EXPECT_EQ(compile("<skin><node name=\"FormSplash\"/></skin>", "test", "splash"), "");
    // With FormSplash present, the next node the program profile misses is Menu. The check after
    // it is the reverse: a Menu alone does not satisfy the splash profile.
    EXPECT_NE(compile("<skin><node name=\"FormSplash\"/></skin>", "test", "program").find("binds the node Menu"),
        std::string::npos);
    EXPECT_NE(compile("<skin><node name=\"Menu\"/></skin>", "test", "splash").find("binds the node FormSplash"),
        std::string::npos);
    // An unknown profile gives a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(profile("none"), nullptr);
}

TEST_F(SkinCompilerTest, TheFirstSkinsCompiledByTheBuildLoad)
{
    for (char16_t const* name : { u"default", u"night", u"splash" }) {
        // Copies each UTF-16 unit into a char, which is right because the three names are plain
        // ASCII. The path only serves the failure message; the skin itself is loaded from the
        // copy.
        std::string const path = std::string(PARVELA_INSTALL_DIR) + "/skins/bin/" + std::string(name, name + std::char_traits<char16_t>::length(name));
        // Copied onto the phone as the installer will.
        for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
        auto skin = load(std::string(name, name + std::char_traits<char16_t>::length(name)));
        // Stops the test if the skin did not load, since the lookups below need its nodes and
        // tables.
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
