// Font representations, the cache and measuring. The fixed test font makes widths exact.
#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <toolkit/graphics/font.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

using Fonts = test::DeviceTest;

FontDesc fixed(int size, int scale = 1) { return FontDesc(u"DeviceFixed", size, scale); }

bool has_line(std::u16string const& line)
{
    auto lines = test::log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(FontHeights, SmallSizesComeFromTheTableLargerOnesAreScaled)
{
    struct Case {
        int size, scale, height;
    } const cases[] = { { 10, 1, -14 }, { 12, 1, -16 }, { 24, 1, -32 }, { 12, 2, -32 }, { 5, 2, -14 }, { 1, 1, -1 },
        { 19, 1, -25 }, { 20, 1, -26 }, { 1000, 1, -1333 } };
    for (auto c : cases)
        EXPECT_EQ(font_height_for_points(std::int64_t(c.size) * c.scale), c.height) << c.size << " x " << c.scale;
}

TEST(FontHeights, TheLogfontAsksForGreyTextAndCutsTheFace)
{
    FontDesc desc(std::u16string(40, u'f'), 10, 1);
    desc.bold = true;
    desc.underline = true;
    LOGFONTW font = make_logfont(desc, 10);
    EXPECT_EQ(font.lfHeight, -14);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(31, u'f'));
}

TEST_F(Fonts, ARepHoldsTheFontsMetrics)
{
    test::start_log();
    FontRep rep(fixed(10));
    ASSERT_NE(rep.gdi_font(), nullptr);
    EXPECT_EQ(rep.height(), 14);
    EXPECT_EQ(rep.descent(), 3);
    EXPECT_EQ(rep.internal_leading(), 0);
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(u"Creating font: {DeviceFixed} elapsed=", 0), 0u);

    FontRep tahoma(FontDesc(u"Tahoma", 10, 1));
    EXPECT_EQ(tahoma.height() - tahoma.internal_leading(), 14) << "the em is 14 pixels";
}

TEST_F(Fonts, SizesOutsideTheBoundsMakeNoFont)
{
    test::start_log();
    FontRep none(fixed(0));
    EXPECT_EQ(none.gdi_font(), nullptr);
    EXPECT_EQ(none.height(), 0);
    EXPECT_TRUE(test::log_lines().empty()) << "size 0 is no font, not a failure";

    for (FontDesc desc : { fixed(1001), fixed(-1), fixed(INT32_MAX, 4), fixed(INT32_MIN, 2), fixed(300, 4) }) {
        test::start_log();
        FontRep rep(desc);
        EXPECT_EQ(rep.gdi_font(), nullptr) << desc.size << " x " << desc.scale;
        EXPECT_TRUE(has_line(u"ERROR: FontRep::FontRep() Failed to create font"));
        EXPECT_GT(rep.height(), 0) << "the metrics are the context's own font's";
    }
    FontRep largest(fixed(250, 4));
    EXPECT_EQ(largest.height(), 1333);
}

TEST_F(Fonts, FailuresAreLoggedAndLeaveNoMetrics)
{
    test::start_log();
    device::fail("CreateFontIndirectW", 1);
    device::fail("GetTextMetricsW", 1);
    FontRep rep(fixed(10));
    EXPECT_EQ(rep.gdi_font(), nullptr);
    EXPECT_EQ(rep.height(), 0);
    EXPECT_TRUE(has_line(u"ERROR: FontRep::FontRep() Failed to create font"));
    EXPECT_TRUE(has_line(u"GetTextMetrics failed: {DeviceFixed}"));
}

TEST_F(Fonts, TheCacheSharesOneRepPerDescription)
{
    Font a = get_font(fixed(11));
    Font b = get_font(fixed(11));
    EXPECT_TRUE(a.same_rep(b));
    EXPECT_FALSE(a.same_rep(get_font(fixed(11, 2)))) << "the scale is part of the description";
    Font smaller = shrink_font(a, 3);
    EXPECT_EQ(smaller.description().size, 8);
    EXPECT_TRUE(smaller.same_rep(get_font(fixed(8))));
    Font negative = shrink_font(a, 20);
    EXPECT_EQ(negative.rep().gdi_font(), nullptr) << "a size shrunk below 0 makes no font";
    EXPECT_EQ(shrink_font(get_font(fixed(5)), INT32_MIN).description().size, INT32_MAX);
}

TEST_F(Fonts, TheDefaultFontUsesTheContextsFont)
{
    EXPECT_TRUE(default_font().same_rep(default_text_font()));
    EXPECT_EQ(default_font().description().face, u"Empty");
    EXPECT_EQ(default_font().rep().gdi_font(), nullptr);
    EXPECT_EQ(default_font().height(), 0);
    Size size = default_font().measure(u"Hello");
    EXPECT_GT(size.x, 10) << "measured in the stock font";
    EXPECT_EQ(size.y, 0);
}

TEST_F(Fonts, MeasuringGivesWidthHeightAndExtents)
{
    Font font = get_font(fixed(6)); // cell 8, advance 4
    std::vector<std::int32_t> extents { 99, 99 };
    EXPECT_EQ(font.measure(u"abc", &extents), Size(12, 8));
    EXPECT_EQ(extents, (std::vector<std::int32_t> { 4, 8, 12 }));
    EXPECT_EQ(font.measure(u"П\U0001F600", &extents), Size(8, 8));
    EXPECT_EQ(extents, (std::vector<std::int32_t> { 4, 4, 8 }));
    EXPECT_EQ(font.measure(u"", &extents), Size(0, 8));
    EXPECT_EQ(extents.size(), 3u) << "an empty text leaves the list";
    EXPECT_EQ(font.measure(u"ab"), Size(8, 8));
}

TEST_F(Fonts, AFailedMeasureLeavesZerosNotStaleWidths)
{
    Font font = get_font(fixed(6));
    for (char const* call : { "GetTextExtentExPointW", "GetDC" }) {
        std::vector<std::int32_t> extents(10, 77);
        device::fail(call, 1);
        EXPECT_EQ(font.measure(u"abcd", &extents), Size(0, 8)) << call;
        EXPECT_EQ(extents, std::vector<std::int32_t>(4, 0)) << call;
    }
}

TEST_F(Fonts, LongAndBrokenTextsAreMeasured)
{
    Font font = get_font(fixed(6));
    std::u16string text(100000, u'x');
    std::vector<std::int32_t> extents;
    EXPECT_EQ(font.measure(text, &extents), Size(400000, 8));
    EXPECT_EQ(extents.back(), 400000);
    std::u16string lone { char16_t(0xDC00), u'a', char16_t(0xD800) };
    EXPECT_EQ(font.measure(lone, &extents), Size(12, 8));
    EXPECT_EQ(extents, (std::vector<std::int32_t> { 4, 8, 12 }));

    Font tahoma = get_font(FontDesc(u"Tahoma", 10, 1));
    std::u16string words;
    for (int i = 0; i < 10000; ++i)
        words += u"Слово ";
    Size size = tahoma.measure(words, &extents);
    EXPECT_EQ(size.x, extents.back());
    EXPECT_EQ(size.x, 10000 * extents[5]);
}

TEST_F(Fonts, MissingAndStrangeFacesStillGiveAFont)
{
    for (std::u16string face : { std::u16string(u"No Such Face Anywhere"), std::u16string(40, u'Q'), std::u16string(),
             std::u16string(u"\xD800"), std::u16string(u"Tahoma\0Bold", 11) }) {
        FontRep rep(FontDesc(face, 12, 1));
        EXPECT_NE(rep.gdi_font(), nullptr);
        EXPECT_GT(rep.height(), 10);
    }
}

} // namespace
