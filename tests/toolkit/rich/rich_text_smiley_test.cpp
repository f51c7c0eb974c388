/*
 * Checks how smiley codes in rich text become pictures: frames and their timing, transparency,
 * placing in rows, and large numbers of codes. The fixture writes a names file and small bitmaps
 * into the device directory, then builds a SmileySet from them, so the files must exist before the
 * set does. Tests append text with that set, lay the tree out, and look at the child elements,
 * their positions or the pixels drawn. Expected colours have `opaque_mark` cleared, because
 * drawn() clears it from what it reads.
 */
#include "rich_text_fixture.h"

#include "toolkit/graphics/bmp_writer.h"

#include <toolkit/controls/image_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/rich/smiley_set.h>

#include "support/test_device.h"

#include <foundation/path/path_macros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace rich_test;

constexpr std::uint16_t key = 0xF81F;
constexpr std::uint16_t frame_colours[4] = { 0xF800, 0x07C0, 0x001F, 0xFFC0 };
constexpr Pixel paper = 0xFFFF;
constexpr Colour ink { 0, 0, 0, 255 };

// A smiley set of its own: a 4-frame strip with its mask, a picture without a mask, one whose
// mask is smaller than it, one narrower than tall, and one whose picture is missing.
class RichTextSmileys : public test::DeviceTest {
protected:
    RichTextSmileys()
    {
        // Each line maps a picture name to its code. The name also leads to bin/<name>.bmp and
        // bin/<name>_mask.bmp, and "missing" gets neither on purpose.
        write(u"names.txt", "strip=:)\r\nnomask=:N\r\nsmallmask=:S\r\nnarrow=:I\r\nmissing=:M\r\n");
        // Each frame one colour, its top left pixel the key colour (transparent in the mask too).
        picture(u"strip", 64, 16, [](int x, int) { return frame_colours[x / 16]; }, true);
        picture(u"nomask", 16, 16, [](int, int) { return frame_colours[1]; }, false);
        picture(u"smallmask", 16, 16, [](int, int) { return frame_colours[2]; }, false);
        // An 8 by 8 mask for a 16 by 16 picture. It is written directly because picture() gives a
        // mask the size of its picture.
        write(u"bin/smallmask_mask.bmp", gfx_test::bmp_bytes({ 8, -8, 16, 0, rows(8, 8, [](int, int) { return std::uint16_t(0x001F); }) }));
        picture(u"narrow", 8, 16, [](int, int) { return frame_colours[3]; }, true);
        // Built after the files are written, because a set takes its codes from the names file as
        // it is at that moment.
        smileys = std::make_unique<SmileySet>();
        root.insert_child(std::make_unique<RichTextElement>(), 0, nullptr, nullptr, u"");
        rich().set_alignment(align_left, align_top);
    }

    template<typename Paint>
    static std::vector<std::vector<std::uint16_t>> rows(int w, int h, Paint const& colour)
    {
        // h rows of w zeros. A number does not convert implicitly to a row, so the braces select
        // the constructor taking a count and a value, not a list of two rows.
        std::vector<std::vector<std::uint16_t>> out { std::size_t(h), std::vector<std::uint16_t>(std::size_t(w)) };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                out[std::size_t(y)][std::size_t(x)] = colour(x, y);
        }
        return out;
    }

    void write(std::u16string const& path, std::string const& bytes)
    {
        std::filesystem::path host = device.host(expand_path(u"%app_path%/smiles/" + path));
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }

    template<typename Paint>
    void picture(std::u16string const& name, int w, int h, Paint const& colour, bool with_mask)
    {
        // x % 16 puts a key pixel at the start of every 16-wide frame: at x 0, 16, 32 and 48 for
        // the strip of 64.
        auto keyed = [&](int x, int y) { return x % 16 == 0 && y == 0 ? key : colour(x, y); };
        // The negative height marks a bitmap stored from the top row down, so row 0 of `rows` is
        // the top and the key pixel lands at the top left.
        write(u"bin/" + name + u".bmp", gfx_test::bmp_bytes({ w, -h, 16, 0, rows(w, h, keyed) }));
        if (with_mask) {
            // The mask follows the keyed picture: 0 at the key pixels and 0x001F elsewhere.
            auto level = [&](int x, int y) { return std::uint16_t(keyed(x, y) == key ? 0 : 0x001F); };
            write(u"bin/" + name + u"_mask.bmp", gfx_test::bmp_bytes({ w, -h, 16, 0, rows(w, h, level) }));
        }
    }

    RichTextElement& rich() { return static_cast<RichTextElement&>(*root.child(0)); }

    MultiNodeElement& smiley(std::size_t child)
    {
        auto* node = dynamic_cast<MultiNodeElement*>(rich().child(child));
        EXPECT_NE(node, nullptr);
        return *node;
    }

    // The colours drawn (the opaque mark left out), paper aside.
    std::set<std::uint16_t> drawn()
    {
        // As wide and high as the area most tests place `root` in, which they must do before
        // calling this. Anything drawn outside it would go unnoticed.
        RenderSurface surface(Size(60, 30));
        surface.fill({}, surface.size(), SolidFillOp(paper));
        root.draw(surface, {});
        std::set<std::uint16_t> colours;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 60; ++x) {
                // Paper is compared before the mark is cleared, since clearing it could change the
                // paper value itself.
                Pixel const p = pixel_row(*surface.target(), y)[x];
                if (p != paper)
                    colours.insert(std::uint16_t(p & ~opaque_mark));
            }
        }
        return colours;
    }

    // Declared before `root` and so destroyed after it: the elements are filled from this set.
    std::unique_ptr<SmileySet> smileys;
    Element root;
};

TEST_F(RichTextSmileys, TheStripsFramesCycleWithTheirDelaysAndNeverShowStacked)
{
    rich().append_rich_text(u":)", *smileys, fixed_font(10), fixed_font(10), ink, ink, nullptr);
    ASSERT_EQ(rich().child_count(), 1u);
    MultiNodeElement& movie = smiley(0);
    ASSERT_EQ(movie.frames().size(), 4u);
    EXPECT_TRUE(movie.movie());
    std::vector<double> delays;
    for (auto const& frame : movie.frames())
        delays.push_back(frame.delay);
    // The last frame rests for a full second and the others for 0.2, making a cycle of 1.6
    // seconds.
    EXPECT_EQ(delays, (std::vector<double> { 0.2, 0.2, 0.2, 1.0 }));
    auto const& frame = dynamic_cast<ImageElement const&>(*movie.child(0));
    EXPECT_EQ(frame.design_size(), Point(16, 16));
    EXPECT_EQ(frame.anchor_x(), layout_center);
    EXPECT_EQ(frame.anchor_y(), layout_center);
    EXPECT_NE(dynamic_cast<MaskedBlendSpanOp const*>(frame.blend_op()), nullptr);
    place(root, 0, 0, 60, 30);

    // After each tick: the frame shown, alone.
    struct Step {
        double seconds;
        // The seconds are added to the time already passed. The ticks sum to 0.2 at the third
        // step, 0.4 at the fourth and 0.6 at the fifth, and each time the next frame is due
        // exactly when the delay is reached. At 1.1 the last frame still rests, and at 1.6 the
        // first one returns.
        unsigned frame;
    } const steps[] = { { 0.0, 0 }, { 0.1, 0 }, { 0.1, 1 }, { 0.2, 2 }, { 0.2, 3 }, { 0.5, 3 }, { 0.5, 0 } };
    for (Step const& step : steps) {
        root.tick(step.seconds);
        SCOPED_TRACE(movie.elapsed());
        EXPECT_EQ(movie.current(), step.frame);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(movie.child(k)->visible(), k == step.frame) << "frame " << k;
        // A single colour also shows that the key pixel was left transparent, as the key colour
        // would otherwise be in the set.
        EXPECT_EQ(drawn(), (std::set<std::uint16_t> { std::uint16_t(frame_colours[step.frame] & ~opaque_mark) }));
    }
}

TEST_F(RichTextSmileys, AMissingOrSmallerMaskShowsTheSmileyThroughAKeyCopy)
{
    // ":N" has no mask file and ":S" has one too small; both are expected to take the same path,
    // with an AlphaSpanOp instead of the MaskedBlendSpanOp used with a full mask.
    for (std::u16string code : { u":N", u":S" }) {
        SCOPED_TRACE(narrow(code));
        // Drops the smiley of the previous round, so that child 0 is the new one.
        rich().clear_fragments();
        rich().append_rich_text(code, *smileys, fixed_font(10), fixed_font(10), ink, ink, nullptr);
        ASSERT_EQ(rich().child_count(), 1u);
        ASSERT_EQ(smiley(0).frames().size(), 1u);
        auto const& frame = dynamic_cast<ImageElement const&>(*smiley(0).child(0));
        EXPECT_NE(dynamic_cast<AlphaSpanOp const*>(frame.blend_op()), nullptr);
        place(root, 0, 0, 60, 30);
        std::uint16_t const colour = code == u":N" ? frame_colours[1] : frame_colours[2];
        // The key pixel stays paper.
        EXPECT_EQ(drawn(), (std::set<std::uint16_t> { std::uint16_t(colour & ~opaque_mark) }));
    }
}

TEST_F(RichTextSmileys, SmileysTakeTheirCodesPlaceOrVanish)
{
    rich().append_rich_text(u"a:Mb:Ic:)", *smileys, fixed_font(10), fixed_font(10), ink, ink, nullptr);
    std::vector<int> kinds;
    for (auto const& fragment : rich().fragments())
        kinds.push_back(fragment->kind);
    // The missing picture drops its code; the narrow one is a multi-node without frames.
    EXPECT_EQ(kinds, (std::vector<int> { fragment_text, fragment_text, fragment_node, fragment_text, fragment_node }));
    EXPECT_EQ(rich().fragments()[1]->text, u"b");
    place(root, 0, 0, 200, 30);
    // The picture is 8 wide and 16 high, too narrow for one square frame. Its node stays in the
    // row with width 0, so "c" starts at 14, just where "b" ends.
    EXPECT_EQ(smiley(2).frames().size(), 0u);
    // Rows are 16 high (the strip); the text pieces fill them, the strip is 16 wide.
    EXPECT_EQ(placed(rich()),
        (std::vector<Placed> { { "a", 0, 0, 7, 16 }, { "b", 7, 0, 7, 16 }, { "#", 14, 0, 0, 16 }, { "c", 14, 0, 7, 16 }, { "#", 21, 0, 16, 16 } }));
}

TEST_F(RichTextSmileys, TenThousandCodesInARowAreRowsOfPictures)
{
    std::u16string text;
    for (int i = 0; i < 10000; ++i)
        text += u":)";
    // Without wrapping there would be no row breaks to count.
    rich().set_wrap(true);
    rich().append_rich_text(text, *smileys, fixed_font(10), fixed_font(10), ink, ink, nullptr);
    ASSERT_EQ(rich().child_count(), 10000u);
    place(root, 0, 0, 100, 30);
    // Six 16-pixel pictures to a row of 100.
    ASSERT_EQ(rich().rows().size(), 1667u);
    EXPECT_EQ(rich().rows().back().end, 10000u);
    // Child 6 is the first of the second row, one picture height down.
    EXPECT_EQ(rich().child(6)->y(), 16);
}

TEST_F(RichTextSmileys, AThousandCodesAreAllFound)
{
    std::string names = "many=";
    std::u16string text;
    for (int i = 0; i < 1000; ++i) {
        // The closing "#" keeps any code from being the beginning of another. Without it "#99"
        // would match at the start of "#999", and the earlier code in the set would win.
        std::string const code = "#" + std::to_string(i) + "#";
        names += (i ? " " : "") + code;
        // Picks 99, 199 and so on up to 999: ten codes spread over the set, the very last
        // included.
        if (i % 100 == 99)
            text += std::u16string(code.begin(), code.end()) + u" ";
    }
    write(u"names.txt", names + "\r\n");
    SmileySet const many;
    // One entry for each code, though all share a single name. An entry's index is therefore the
    // number in its code, which the expected list below relies on.
    ASSERT_EQ(many.smileys().size(), 1000u);
    std::vector<TextSpan> const spans = RichTextElement::tokenize(text, many);
    std::vector<int> found;
    for (TextSpan const& s : spans) {
        if (s.kind == span_smiley)
            found.push_back(s.smiley);
    }
    EXPECT_EQ(found, (std::vector<int> { 99, 199, 299, 399, 499, 599, 699, 799, 899, 999 }));
}

} // namespace
