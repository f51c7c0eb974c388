#include <toolkit/rich/smiley_set.h>

#include "toolkit/graphics/bmp_writer.h"
#include "toolkit/graphics/pixel_fixture.h"

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Codes = std::vector<std::pair<std::u16string, std::u16string>>; // (code, picture name)

Codes codes_of(SmileySet const& set)
{
    Codes codes;
    for (auto const& s : set.smileys())
        codes.emplace_back(s.code(), s.picture_name());
    return codes;
}

// Little-endian UTF-16 bytes with the mark FF FE.
std::string utf16_file(std::u16string const& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

class SmileySetTest : public test::DeviceTest {
protected:
    void SetUp() override { test::start_log(); }
    void TearDown() override { reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0); }

    void write(std::u16string const& path_in_app, std::string const& bytes)
    {
        std::filesystem::path host = device.host(expand_path(u"%app_path%/" + path_in_app));
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    void write_names(std::string const& bytes) { write(u"smiles/names.txt", bytes); }
    void write_picture(std::u16string const& name, std::int32_t width, std::uint16_t bit_count = 16)
    {
        std::vector<std::vector<std::uint16_t>> rows(2, std::vector<std::uint16_t>(width, 0x1234));
        write(u"smiles/bin/" + name + u".bmp", gfx_test::bmp_bytes({ width, 2, bit_count, 0, rows }));
    }
};

TEST_F(SmileySetTest, OneLineGivesItsCodesInOrderAndTheirFirstCharacters)
{
    write_names("smile=:) :-)\r\n");
    SmileySet set;
    EXPECT_EQ(codes_of(set), (Codes { { u":)", u"smile" }, { u":-)", u"smile" } }));
    EXPECT_EQ(set.first_chars(), u":");
}

TEST_F(SmileySetTest, OddLinesOfTheNamesFile)
{
    struct Case {
        char const* what;
        std::string file;
        Codes codes;
        std::u16string first_chars;
    };
    std::string long_line = "many=";
    Codes many;
    for (int i = 0; i < 3000; ++i) {
        auto code = "x" + std::to_string(i);
        long_line += (i ? " " : "") + code;
        many.emplace_back(std::u16string(code.begin(), code.end()), u"many");
    }
    Case const cases[] = {
        { "keys in their order, codes in line order", "zeta=;) ;-)\nalpha=B) :D\n",
            { { u"B)", u"alpha" }, { u":D", u"alpha" }, { u";)", u"zeta" }, { u";-)", u"zeta" } }, u"B:;" },
        { "empty codes are dropped", "a=:)  ;)\rb= :( \r\nc=   \n", { { u":)", u"a" }, { u";)", u"a" }, { u":(", u"b" } },
            u":;" },
        { "blank instead of the equals sign, an empty line, a line without a key", "b :P\n\n=:O\n", { { u":P", u"b" } },
            u":" },
        { "a later line replaces the key", "a=:)\na=:(\n", { { u":(", u"a" } }, u":" },
        { "an equals sign inside a code", "eq=:=) =)\n", { { u":=)", u"eq" }, { u"=)", u"eq" } }, u":=" },
        { "a very long line", long_line + "\n", many, u"x" },
        { "an empty file", "", {}, u"" },
        { "UTF-16 with its mark", utf16_file(u"heart=<3 \u2665\u2665\r\n"), { { u"<3", u"heart" }, { u"\u2665\u2665", u"heart" } },
            u"<\u2665" },
    };
    for (auto const& c : cases) {
        write_names(c.file);
        SmileySet set;
        EXPECT_EQ(codes_of(set), c.codes) << c.what;
        EXPECT_EQ(set.first_chars(), c.first_chars) << c.what;
        EXPECT_EQ(set.match(u"  ", 0), -1) << c.what;
    }
}

TEST_F(SmileySetTest, NoNamesFileGivesAnEmptySetAndALogLine)
{
    SmileySet set;
    EXPECT_TRUE(set.smileys().empty());
    EXPECT_EQ(set.match(u":-)", 0), -1);
    EXPECT_EQ(test::log_lines(),
        (std::vector<std::u16string> { u"SmileySet: cannot read \\Program Files\\Quor\\Parvela\\smiles\\names.txt" }));
}

TEST_F(SmileySetTest, DroppedEmptyCodesAreLoggedOncePerLine)
{
    write_names("a=:)  ;) \nb=:(\n");
    SmileySet set;
    EXPECT_EQ(set.smileys().size(), 3u);
    EXPECT_EQ(test::log_lines(), (std::vector<std::u16string> { u"SmileySet: empty code dropped from a" }));
}

// The names come from a file in the install folder: a picture is read from the smileys' folder
// only, whatever a line says.
TEST_F(SmileySetTest, APictureNameOutsideTheFolderSkipsItsLine)
{
    write_picture(u"secret", 2);
    write(u"secret.bmp", gfx_test::bmp_bytes({ 2, 2, 16, 0, { { 1, 2 }, { 3, 4 } } }));
    write_picture(u"ok", 2);
    char const* const outside[] = { "../../Windows/secret", "../../secret", "..\\bin\\secret", "..", "sub/../../secret", "\\Windows\\x",
        "/x", "c:x", "\\\\host\\x" };
    for (char const* name : outside) {
        write_names(std::string(name) + "=:) ;)\nok=:(\n");
        SmileySet set;
        EXPECT_EQ(codes_of(set), (Codes { { u":(", u"ok" } })) << name;
        EXPECT_EQ(set.first_chars(), u":") << name;
        std::string const wanted = std::string("SmileySet: picture name outside the folder skipped: ") + name;
        auto const lines = test::log_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::u16string(wanted.begin(), wanted.end()));
        EXPECT_NE(set.smiley(0).load_picture(false), Picture()) << name;
    }
}

TEST_F(SmileySetTest, TheFirstCodeInSetOrderWinsNotTheLongest)
{
    // ":D" (grin) comes before ":DD" (laugh) in the set.
    write_names("grin=:D\nlaugh=:DD XD\nsmile=:) :-)\nz=Q\n");
    SmileySet set;
    ASSERT_EQ(codes_of(set), (Codes { { u":D", u"grin" }, { u":DD", u"laugh" }, { u"XD", u"laugh" }, { u":)", u"smile" },
                                 { u":-)", u"smile" }, { u"Q", u"z" } }));
    struct Case {
        std::u16string text;
        std::size_t position;
        int index;
    };
    Case const cases[] = {
        { u":DD", 0, 0 },      // the shorter code earlier in the set wins
        { u"a :D b", 2, 0 },
        { u"ha XD", 3, 2 },
        { u"ok :-)", 3, 4 },
        { u":-(", 0, -1 },     // begins like a code, matches none
        { u":", 0, -1 },       // fewer than 2 units remain
        { u"ab:)", 3, -1 },
        { u":)", 2, -1 },      // at the end
        { u":)", 7, -1 },      // beyond the end
        { u"x:)", 0, -1 },     // not a first character
        { u"Qx", 0, 5 },       // a one-unit code with one more unit behind it
        { u"xQ", 1, -1 },      // ...but not as the last unit
        { u":-", 0, -1 },      // the code is longer than what remains
    };
    for (auto const& c : cases)
        EXPECT_EQ(set.match(c.text, c.position), c.index) << std::string(c.text.begin(), c.text.end()) << " @" << c.position;
}

TEST_F(SmileySetTest, PicturesLoadOnFirstUseOncePerPictureName)
{
    write_names("smile=:) :-)\nsad=:(\n");
    write_picture(u"smile", 16);
    write_picture(u"smile_mask", 16);
    write_picture(u"sad", 16);
    device::reset_call_counts();
    SmileySet set;
    // Only the names file was opened.
    EXPECT_EQ(device::call_count("CreateFileW"), 1u);
    ASSERT_EQ(codes_of(set), (Codes { { u":(", u"sad" }, { u":)", u"smile" }, { u":-)", u"smile" } }));
    for (auto const& s : set.smileys()) {
        EXPECT_EQ(s.picture(), Picture());
        EXPECT_EQ(s.mask(), Picture());
    }

    Picture picture = set.smiley(1).load_picture(false);
    ASSERT_NE(picture, Picture());
    EXPECT_EQ(picture.size(), Size(16, 2));
    // The name as load_565 was given it, which expands it to open the file.
    EXPECT_EQ(picture.source().name(), u"%app_path%/smiles/bin\\smile");
    EXPECT_EQ(device::call_count("CreateFileW"), 2u);
    // The other code of the picture, and a copy of a smiley, share the loaded picture.
    Smiley copy = set.smiley(2);
    EXPECT_EQ(copy.picture(), picture);
    EXPECT_EQ(copy.load_picture(false), picture);
    EXPECT_EQ(device::call_count("CreateFileW"), 2u);
    // The mask is a file of its own, and the other picture is still not loaded.
    EXPECT_EQ(set.smiley(1).mask(), Picture());
    EXPECT_EQ(set.smiley(1).load_picture(true).source().name(), u"%app_path%/smiles/bin\\smile_mask");
    EXPECT_EQ(copy.mask(), set.smiley(1).mask());
    EXPECT_EQ(set.smiley(0).picture(), Picture());
    EXPECT_EQ(device::call_count("CreateFileW"), 3u);
}

TEST_F(SmileySetTest, APictureThatCannotBeLoadedStaysEmptyAndIsTriedAgain)
{
    write_names("deep=8)\nmissing=:x\n");
    write_picture(u"deep", 4, 8);
    SmileySet set;
    EXPECT_EQ(set.smiley(0).load_picture(false), Picture());
    EXPECT_EQ(set.smiley(1).load_picture(false), Picture());
    EXPECT_EQ(set.smiley(1).load_picture(true), Picture());
    EXPECT_EQ(test::log_lines(), (std::vector<std::u16string> {
                                     u"load_565 %app_path%/smiles/bin\\deep is not 16bit bitmap",
                                     u"load_565 %app_path%/smiles/bin\\missing is not 16bit bitmap",
                                     u"load_565 %app_path%/smiles/bin\\missing_mask is not 16bit bitmap",
                                 }));
    // Once the file is there, the next display loads it.
    write_picture(u"missing", 16);
    EXPECT_EQ(set.smiley(1).load_picture(false).size(), Size(16, 2));
}

// The smiley set the build draws into the install folder, read back as the program reads it.
class InstalledSmileys : public SmileySetTest {
protected:
    void SetUp() override
    {
        SmileySetTest::SetUp();
        auto target = device.host(expand_path(u"%app_path%/smiles"));
        std::filesystem::create_directories(target);
        std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", target,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(InstalledSmileys, EveryPictureAndMaskIsA16BitStripOfSquareFrames)
{
    SmileySet set;
    std::vector<std::u16string> names;
    for (auto const& s : set.smileys()) {
        if (names.empty() || names.back() != s.picture_name())
            names.push_back(s.picture_name());
    }
    EXPECT_GE(names.size(), 18u);
    std::set<std::u16string> strips;
    for (std::size_t i = 0; i < set.smileys().size(); ++i) {
        Smiley& smiley = set.smiley(static_cast<int>(i));
        std::string name(smiley.picture_name().begin(), smiley.picture_name().end());
        Picture picture = smiley.load_picture(false);
        Picture mask = smiley.load_picture(true);
        ASSERT_NE(picture, Picture()) << name;
        ASSERT_NE(mask, Picture()) << name;
        ASSERT_EQ(picture.size().y, 16) << name;
        ASSERT_EQ(picture.size().x % 16, 0) << name;
        ASSERT_EQ(mask.size(), picture.size()) << name;
        if (picture.size().x > 16)
            strips.insert(smiley.picture_name());
        // The mask's blue channel is its opacity; where it is 0 the picture holds the key colour.
        auto pixels = gfx_test::rows_of(*picture.source().buffer());
        auto levels = gfx_test::rows_of(*mask.source().buffer());
        bool opaque = false, transparent = false;
        for (std::size_t y = 0; y < levels.size(); ++y) {
            for (std::size_t x = 0; x < levels[y].size(); ++x) {
                int level = levels[y][x] & 0x1F;
                opaque = opaque || level == 31;
                transparent = transparent || level == 0;
                if (level == 0) {
                    EXPECT_EQ(pixels[y][x], 0xF81F) << name << " at " << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(opaque && transparent) << name;
    }
    EXPECT_FALSE(strips.empty());
    EXPECT_TRUE(test::log_lines().empty());
}

TEST_F(InstalledSmileys, CommonCodesMatchAndNoCodeIsDead)
{
    SmileySet set;
    auto name_at = [&](std::u16string const& text) {
        int index = set.match(text, 0);
        return index < 0 ? std::u16string() : set.smiley(index).picture_name();
    };
    EXPECT_EQ(name_at(u":)"), u"smile");
    EXPECT_EQ(name_at(u":-)"), u"smile");
    EXPECT_EQ(name_at(u";)"), u"wink");
    EXPECT_EQ(name_at(u":("), u"sad");
    EXPECT_EQ(name_at(u"<3"), u"heart");
    EXPECT_EQ(name_at(u":D"), u"grin");

    // No code of the shipped set is dead: none begins with a code earlier in the set, which
    // would always win over it (the rule itself is tested with a names file of its own above).
    auto const& smileys = set.smileys();
    for (std::size_t i = 0; i < smileys.size(); ++i) {
        for (std::size_t j = i + 1; j < smileys.size(); ++j) {
            auto const& earlier = smileys[i].code();
            auto const& later = smileys[j].code();
            EXPECT_FALSE(later.size() >= earlier.size() && later.compare(0, earlier.size(), earlier) == 0)
                << std::string(later.begin(), later.end()) << " after " << std::string(earlier.begin(), earlier.end());
        }
    }
}

} // namespace
