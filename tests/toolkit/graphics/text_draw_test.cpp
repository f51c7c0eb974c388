// Drawing text into render surfaces through the text buffer: exact boxes with the fixed font,
// and the real Tahoma at the three dpi classes, written as pictures to look at.
#include "support/png_565.h"
#include "support/test_device.h"

#include <toolkit/graphics/font.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/render_surface.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using TextDrawing = test::DeviceTest;

constexpr Colour black { 0, 0, 0, 255 };
constexpr Colour red { 255, 0, 0, 255 };
constexpr Pixel white = 0xFFFF;
constexpr Pixel red_pixel = 0xF800;

void fill(RenderSurface& surface, Pixel value)
{
    PixelBuffer& b = *surface.target();
    for (int y = 0; y < b.height; ++y)
        std::fill(pixel_row(b, y), pixel_row(b, y) + b.width, value);
}

Pixel at(RenderSurface const& surface, int x, int y) { return pixel_row(*surface.target(), y)[x]; }

// The columns of row y that are not the background, as a string of '#' and '.'.
std::string row_text(RenderSurface const& surface, int y, Pixel background)
{
    std::string out;
    for (int x = 0; x < surface.size().x; ++x)
        out += at(surface, x, y) == background ? '.' : '#';
    return out;
}

// Pictures to look at go to $PARVELA_TEST_PICTURES, else to a folder of the temporary directory.
void save(RenderSurface const& surface, std::string const& name)
{
    char const* set = std::getenv("PARVELA_TEST_PICTURES");
    std::filesystem::path folder = set && *set ? std::filesystem::path(set)
                                               : std::filesystem::temp_directory_path() / "parvela-test-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string path = (folder / (name + ".png")).string();
    EXPECT_TRUE(test::write_png_565(path, test::picture_of(*surface.target()))) << path;
}

TEST_F(TextDrawing, TheBoxIsCopiedDrawnAndCopiedBackMarked)
{
    RenderSurface surface({ 16, 6 });
    fill(surface, white);
    Font font = get_font(FontDesc(u"DeviceFixed", 3, 1)); // lfHeight -4: cell 4, advance 2
    font.draw(surface, red, u"ab c", { 1, 1 }, { 12, 4 }, align_left, align_top, false);
    EXPECT_EQ(row_text(surface, 0, white), "................");
    EXPECT_EQ(row_text(surface, 1, white), ".####..##.......");
    EXPECT_EQ(row_text(surface, 4, white), ".####..##.......");
    EXPECT_EQ(row_text(surface, 5, white), "................");
    EXPECT_EQ(at(surface, 1, 1), red_pixel | opaque_mark) << "a changed pixel comes back marked";
    EXPECT_EQ(at(surface, 5, 1), white) << "the blank is left as it was, unmarked";

    fill(surface, white);
    font.draw(surface, red, u"ab", { 0, 0 }, { 16, 6 }, align_right, align_bottom, false);
    EXPECT_EQ(row_text(surface, 2, white), "............####");
    EXPECT_EQ(row_text(surface, 1, white), "................");
    fill(surface, white);
    font.draw(surface, red, u"ab", { 0, 0 }, { 15, 6 }, align_center, align_vcenter, false);
    EXPECT_EQ(row_text(surface, 1, white), ".....####.......") << "(15 - 4) / 2 rounds down";

    fill(surface, white);
    font.draw(surface, red, u"abcdefgh", { 0, 0 }, { 11, 4 }, align_justify, align_top, true);
    EXPECT_EQ(row_text(surface, 0, white), "##########......") << "four characters and the ellipsis";
}

TEST_F(TextDrawing, OnlyTheVisiblePartOfTheBoxComesBack)
{
    RenderSurface surface({ 10, 6 });
    Font font = get_font(FontDesc(u"DeviceFixed", 3, 1)); // advance 2
    fill(surface, white);
    font.draw(surface, red, u"abcdef", { -5, -1 }, { 12, 4 }, align_left, align_top, false);
    EXPECT_EQ(row_text(surface, 0, white), "#######...");
    EXPECT_EQ(row_text(surface, 2, white), "#######...");
    EXPECT_EQ(row_text(surface, 3, white), "..........");

    fill(surface, white);
    {
        ClipScope clip(surface, { 3, 0 }, { 4, 6 });
        font.draw(surface, red, u"abcdef", { 0, 0 }, { 12, 4 }, align_left, align_top, false);
    }
    EXPECT_EQ(row_text(surface, 0, white), "...####...") << "the surface's clip holds";

    fill(surface, white);
    font.draw(surface, red, u"", { 0, 0 }, { 10, 6 }, align_left, align_top, false);
    font.draw(surface, red, u"ab", { 0, 0 }, { 0, 6 }, align_left, align_top, false);
    font.draw(surface, red, u"ab", { 20, 0 }, { 10, 6 }, align_left, align_top, false);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(row_text(surface, y, white), "..........");
}

TEST_F(TextDrawing, ABufferThatCannotBeMadeDrawsNothing)
{
    RenderSurface surface({ 10, 6 });
    fill(surface, white);
    Font font = get_font(FontDesc(u"DeviceFixed", 3, 1));
    font.draw(surface, red, u"ab", { 0, 0 }, { 20000, 20000 }, align_left, align_top, false);
    EXPECT_EQ(row_text(surface, 0, white), "..........");
    font.draw(surface, red, u"ab", { 0, 0 }, { 10, 6 }, align_left, align_top, false);
    EXPECT_EQ(row_text(surface, 0, white), "####......") << "a later box that can be made draws";
}

TEST_F(TextDrawing, TextOnARealBackgroundShowsNoKeyColour)
{
    RenderSurface surface({ 200, 24 });
    // Half of it white, half of it the key colour, as an element cache with transparent parts.
    PixelBuffer& b = *surface.target();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            pixel_row(b, y)[x] = x < 100 ? white : key_colour;
    Font font = get_font(FontDesc(u"Tahoma", 10, 1));
    font.draw(surface, Colour { 255, 0, 255, 255 }, u"Magenta on white and on the key", { 0, 0 }, { 200, 24 },
        align_left, align_top, false);
    save(surface, "text-on-key");
    std::set<Pixel> blended_over_key;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            Pixel p = pixel_row(b, y)[x];
            if (x < 100)
                EXPECT_NE(p, key_colour) << x << "," << y;
            else if (p != key_colour)
                blended_over_key.insert(p);
        }
    }
    EXPECT_TRUE(blended_over_key.empty()) << "key-coloured text over the key changes nothing there";

    fill(surface, key_colour);
    font.draw(surface, black, u"Black over the key", { 0, 0 }, { 200, 24 }, align_left, align_top, false);
    std::set<Pixel> edges;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (Pixel p = pixel_row(b, y)[x]; p != key_colour && p != (0 | opaque_mark))
                edges.insert(p);
    EXPECT_FALSE(edges.empty()) << "over the key the text keeps its blended edges";
    for (Pixel p : edges)
        EXPECT_TRUE(p & opaque_mark);
}

TEST_F(TextDrawing, TahomaAtTheThreeDpiClasses)
{
    std::u16string const lines[] = { u"Parvela: Hello, how are you?", u"Bold Привет! Как дела? αβγ \U0001F600",
        u"Ellipsis cuts a line that is far too long for its box" };
    for (int dpi_class = 0; dpi_class <= 2; ++dpi_class) {
        int scale = 1 << dpi_class;
        Font font = get_font(FontDesc(u"Tahoma", 10, scale));
        Font bold = get_font([&] {
            FontDesc d(u"Tahoma", 10, scale);
            d.bold = true;
            return d;
        }());
        EXPECT_EQ(font.height() - font.rep().internal_leading(), -font_height_for_points(10 * scale));
        int line = font.height();
        RenderSurface surface({ 240 * scale, 4 * line });
        fill(surface, 0xEF5D);
        for (int i = 0; i < 3; ++i) {
            Font const& f = i == 1 ? bold : font;
            f.draw(surface, Colour { 16, 32, 96, 255 }, lines[i], { 2 * scale, i * line }, { 236 * scale, line },
                align_left, align_top, i == 2);
        }
        font.draw(surface, red, u"right", { 0, 3 * line }, { 240 * scale, line }, align_right, align_top, false);
        font.draw(surface, black, u"centre", { 0, 3 * line }, { 240 * scale, line }, align_center, align_top, false);
        save(surface, "tahoma-dpi-class-" + std::to_string(dpi_class));

        std::vector<std::int32_t> extents;
        Size size = font.measure(lines[1], &extents);
        EXPECT_EQ(size.x, extents.back());
        EXPECT_EQ(extents[extents.size() - 2], extents[extents.size() - 3]) << "the pair's high unit";
        EXPECT_GT(extents.back(), extents[extents.size() - 2]) << "the emoji has a width";
        int inked = 0;
        for (int x = 0; x < surface.size().x; ++x)
            inked += at(surface, x, line + font.rep().height() / 2) != 0xEF5D;
        EXPECT_GT(inked, 10 * scale) << "the Cyrillic line is drawn";
    }
}

TEST_F(TextDrawing, LongAndBrokenTextsDrawWithoutHarm)
{
    RenderSurface surface({ 120, 60 });
    fill(surface, white);
    Font font = get_font(FontDesc(u"Tahoma", 10, 1));
    std::u16string text(100000, u'W');
    font.draw(surface, black, text, { 0, 0 }, { 120, 20 }, align_left, align_top, true);
    font.draw(surface, black, text, { 0, 20 }, { 120, 20 }, align_right, align_bottom, false);
    std::u16string broken { char16_t(0xDC00), u'a', char16_t(0xD800), char16_t(0xD800), u'\n', u'\0', u'b' };
    font.draw(surface, black, broken, { 0, 40 }, { 120, 20 }, align_center, align_vcenter, false);
    EXPECT_NE(row_text(surface, 50, white), std::string(120, '.'));
    save(surface, "broken-text");
    EXPECT_TRUE(device::pixel_buffer_padding_intact(*surface.target()));
}

} // namespace
