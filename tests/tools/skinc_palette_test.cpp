// Palettes: one source compiled in other colours, and the night skin the build makes that way.
#include "skinc_fixture.h"

#include "palette.h"

#include <toolkit/skin/properties.h>

#include <fstream>

namespace skinc {
namespace {

// Adds two helpers to the compiler's fixture: compile_with() builds a skin through a palette, and
// colours() reads the result back with the toolkit's reader. Tests compare whole lists, so a
// colour given to the wrong child fails as surely as a wrong value.
class SkinPaletteTest : public SkinCompilerTest {
protected:
    // The colours of node Form's children in child order, as the toolkit reads them.
    std::vector<std::uint32_t> colours(PropertiesImpl const& skin)
    {
        std::vector<std::uint32_t> out;
        SkinNodeRecord const* form = skin.find_node(u"Form");
        // Without a Form the condition stops at once and the list stays empty. A child with no
        // colour yields the fallback 0x010203, which no expected list holds, so a lost key shows
        // up as a mismatch.
        for (int i = 0; form && i < skin.child_count(form); ++i) {
            Colour const c = skin.get_color(skin.child(form, i), u"color", Colour { 1, 2, 3, 255 });
            out.push_back(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
        }
        return out;
    }
    // Returns empty text on success and the error's text otherwise, as compile() does. The steps
    // are joined with ||, so the first failure skips the rest and error holds that step's message.
    std::string compile_with(std::string const& xml, std::string const& palette_text, std::string const& name = "test")
    {
        std::string const source_file = (folder / (name + ".xml")).string();
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // readers below open the file.
        std::ofstream(source_file) << xml;
        std::ofstream(folder / "test.palette") << palette_text;
        SkinSource source;
        SourceError error;
        Palette palette;
        CompileResult result;
        std::string bytes;
        CompileOptions options;
        // Only the address is stored here; read_palette() fills the palette first in the chain
        // below, before compile_skin() uses it.
        options.palette = &palette;
        if (!read_palette((folder / "test.palette").string(), palette, error) || !read_skin_source(source_file, source, error)
            || !compile_skin(source, options, result, error) || !write_skin(result.skin, source_file, bytes, error))
            return error.text();
        std::ofstream(folder / (name + ".skin"), std::ios::binary) << bytes;
        return {};
    }
};

std::string const two_whites = R"(<skin>
  <node name="Form">
    <color color="#FFFFFF page"/>
    <color color="#2A6FDB accent"/>
    <color color="#2A6FDB"/>
    <color color="#FFFFFF"/>
    <text color="#FFFFFF on_accent"/>
    <color color="#123456"/>
  </node>
</skin>)";

TEST_F(SkinPaletteTest, NamedColoursTakeThePalettesValueAndUnnamedOnesFollowAnUnambiguousName)
{
    ASSERT_EQ(compile(two_whites), "");
    EXPECT_EQ(colours(*load()), (std::vector<std::uint32_t> { 0xFFFFFF, 0x2A6FDB, 0x2A6FDB, 0xFFFFFF, 0xFFFFFF, 0x123456 }));

    // The comment, the blank line and the spaces around = must all be accepted.
    ASSERT_EQ(compile_with(two_whites, "# dark\npage=#101010\naccent = #4F8CF0\n\non_accent=#EEEEEE\n"), "");
    // The unnamed white has two names and stays; the unnamed accent is the accent.
    EXPECT_EQ(colours(*load()), (std::vector<std::uint32_t> { 0x101010, 0x4F8CF0, 0x4F8CF0, 0xFFFFFF, 0xEEEEEE, 0x123456 }));
}

TEST_F(SkinPaletteTest, FaultsNameTheFileAndLine)
{
    struct Case {
        char const* what;
        std::string palette;
        std::string wanted; // in the error
        int line;
        bool in_palette;
    };
    for (Case const& c : std::vector<Case> {
             { "a name the palette lacks", "page=#101010\naccent=#4F8CF0\n", "has no colour on_accent", 7, false },
             { "a line without =", "page #101010\n", "a palette line is NAME=#RRGGBB", 1, true },
             { "a short value", "page=#10101\n", "a palette line is NAME=#RRGGBB", 1, true },
             { "a name given twice", "page=#101010\n# again\npage=#202020\n", "named twice", 3, true },
         }) {
        SCOPED_TRACE(c.what);
        std::string const error = compile_with(two_whites, c.palette);
        std::string const file = (folder / (c.in_palette ? "test.palette" : "test.xml")).string();
        // rfind with position 0 matches only at the start, so the error must begin with file and
        // line.
        EXPECT_EQ(error.rfind(file + ":" + std::to_string(c.line) + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.wanted), std::string::npos) << error;
    }
    EXPECT_NE(compile("<skin><node name=\"Form\"><color color=\"#FFFFFF not-a-name\"/></node></skin>").find("palette name"),
        std::string::npos);
}

TEST_F(SkinPaletteTest, TheDefaultPaletteIsTheDefaultSourcesOwnColours)
{
    std::string const skins = std::string(PARVELA_TEST_SOURCE_DIR) + "/../skins";
    SkinSource source;
    SourceError error;
    Palette palette;
    ASSERT_TRUE(read_skin_source(skins + "/default.xml", source, error)) << error.text();
    ASSERT_TRUE(read_palette(skins + "/default.palette", palette, error)) << error.text();
    CompileResult plain, painted;
    CompileOptions options;
    options.palette = &palette;
    ASSERT_TRUE(compile_skin(source, plain, error)) << error.text();
    ASSERT_TRUE(compile_skin(source, options, painted, error)) << error.text();
    std::string plain_bytes, painted_bytes;
    ASSERT_TRUE(write_skin(plain.skin, source.file, plain_bytes, error));
    ASSERT_TRUE(write_skin(painted.skin, source.file, painted_bytes, error));
    EXPECT_TRUE(plain_bytes == painted_bytes) << "a colour of default.xml differs from default.palette";
}

TEST_F(SkinPaletteTest, TheNightSkinHasTheDefaultsNodesInItsOwnColoursAndPictures)
{
    // load() reads from the fixture's folder, so the build's skins and their pictures are copied
    // there first.
    for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    auto const day = load("default");
    auto const night = load("night");
    ASSERT_TRUE(day->has_skin());
    ASSERT_TRUE(night->has_skin());
    EXPECT_EQ(day->strings(), night->strings());
    for (char16_t const* name : { u"About", u"AboutElementTop", u"Menu", u"MenuElement", u"FormSplash" }) {
        EXPECT_NE(day->find_node(name), nullptr);
        EXPECT_NE(night->find_node(name), nullptr);
    }
    auto const page = [](PropertiesImpl const& skin) {
        return skin.get_color(skin.child(skin.find_node(u"About"), 0), u"color", Colour {});
    };
    // Only red is looked at: full for day, below a quarter of the range for night, which leaves
    // night's exact shade free to change.
    EXPECT_EQ(page(*day).r, 0xFF);
    EXPECT_LT(page(*night).r, 0x40);
    ASSERT_EQ(day->pictures().size(), night->pictures().size());
    EXPECT_EQ(night->pictures()[0].source().name().rfind(u"\\Skins\\night_", 0), 0u) << "pictures of its own";
}

} // namespace
} // namespace skinc
