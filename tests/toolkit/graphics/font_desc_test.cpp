#include <toolkit/graphics/font_desc.h>

#include <gtest/gtest.h>

#include <string>

namespace {

bool parse(FontDesc& desc, std::u16string const& text) { return desc.parse(text.data(), text.data() + text.size()); }

TEST(FontDesc, ParsesFiveFields)
{
    struct Case {
        std::u16string text;
        int size;
        bool bold, italic, underline;
        std::u16string face;
    } const cases[] = {
        { u"12 1 0 0 Tahoma Bold", 12, true, false, false, u"Tahoma Bold" },
        { u"  10 0 -3 +1   Courier New  ", 10, false, true, true, u"Courier New  " },
        { u"0 0 0 0", 0, false, false, false, u"" },
        { u"200 0 0 0 x", 200, false, false, false, u"x" },
        { u"8 1 1 1\tTab", 8, true, true, true, u"Tab" },
    };
    for (auto const& c : cases) {
        FontDesc desc;
        desc.scale = 2;
        ASSERT_TRUE(parse(desc, c.text));
        EXPECT_EQ(desc.size, c.size);
        EXPECT_EQ(desc.bold, c.bold);
        EXPECT_EQ(desc.italic, c.italic);
        EXPECT_EQ(desc.underline, c.underline);
        EXPECT_EQ(desc.face, c.face);
        EXPECT_EQ(desc.scale, 2) << "the scale is not part of the text";
    }
}

TEST(FontDesc, AFailedParseLeavesTheDescriptionAlone)
{
    for (std::u16string text : { u"12 1 0", u"", u"x 0 0 0 Tahoma", u"12 1 0 - Tahoma", u"201 0 0 0 Tahoma",
             u"-1 0 0 0 Tahoma", u"-2147483648 0 0 0 a", u"4294967308 0 0 0 a", u"99999999999999999999999 0 0 0 a",
             u"12 99999999999999999999999 0 0 a" }) {
        FontDesc desc(u"Verdana", 9, 4);
        desc.italic = true;
        EXPECT_FALSE(parse(desc, text)) << std::string(text.begin(), text.end());
        EXPECT_EQ(desc, [] {
            FontDesc kept(u"Verdana", 9, 4);
            kept.italic = true;
            return kept;
        }());
    }
}

TEST(FontDesc, EqualityTakesEveryField)
{
    FontDesc a = default_font_desc(1);
    EXPECT_EQ(a.size, 12);
    EXPECT_EQ(a.face, u"Tahoma");
    EXPECT_EQ(a, default_font_desc(1));
    EXPECT_NE(a, default_font_desc(2));
    FontDesc b = a;
    b.face = u"tahoma";
    EXPECT_NE(a, b) << "faces compare case-sensitively";
    b = a;
    b.underline = true;
    EXPECT_NE(a, b);
}

} // namespace
