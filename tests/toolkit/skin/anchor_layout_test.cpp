#include "test_skin.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/skin/anchor_layout.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace skin_test;

struct LayoutCase {
    char16_t const* keyword;
    LayoutKind kind;
    int m1, m2, characters; // the child's preferred size is characters × 7 (the test font)
    int offset, size, extent;
};

// A parent 100 wide; each kind with a child that fits (4 characters, 28 pixels) and one that is
// too big (20 characters, 140 pixels, or borders that together exceed the parent).
constexpr int parent_width = 100;
LayoutCase const cases[] = {
    { u"MIN_SIDE", layout_min_side, 10, 5, 4, 10, 28, 43 },
    { u"MIN_SIDE", layout_min_side, 10, 5, 20, 10, 90, 155 },
    { u"BOTH_SIDE", layout_both_side, 10, 5, 4, 10, 85, 43 },
    { u"BOTH_SIDE", layout_both_side, 60, 50, 4, 60, 0, 138 },
    { u"MAX_SIDE", layout_max_side, 5, 10, 4, 62, 28, 43 },
    { u"MAX_SIDE", layout_max_side, 5, 10, 20, 0, 90, 155 },
    { u"RATIO", layout_ratio, 10, 5, 4, 10, 28, 43 },
    { u"RATIO", layout_ratio, 10, 5, 20, 10, 85, 155 },
    { u"CENTER", layout_center, 10, 5, 4, 38, 28, 43 },
    { u"CENTER", layout_center, 10, 5, 20, 10, 85, 155 },
    { u"MIN_SIDE_NO_SIZE", layout_min_side_no_size, 10, 5, 4, 10, 28, 0 },
    { u"MIN_SIDE_NO_SIZE", layout_min_side_no_size, 10, 5, 20, 10, 140, 0 },
    { u"MAX_SIDE_NO_SIZE", layout_max_side_no_size, 5, 10, 4, 62, 28, 0 },
    { u"MAX_SIDE_NO_SIZE", layout_max_side_no_size, 5, 10, 20, 0, 140, 0 },
    { u"BOTH_SIDE_NO_SIZE", layout_both_side_no_size, 10, 5, 4, 10, 85, 0 },
    { u"BOTH_SIDE_NO_SIZE", layout_both_side_no_size, 60, 50, 4, 60, 0, 0 },
    { u"CENTER_NO_SIZE", layout_center_no_size, 10, 5, 4, 38, 28, 0 },
    { u"CENTER_NO_SIZE", layout_center_no_size, 10, 5, 20, 10, 140, 0 },
};

std::string trace(LayoutCase const& c)
{
    return std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)) + " m1 "
        + std::to_string(c.m1) + " m2 " + std::to_string(c.m2) + " characters " + std::to_string(c.characters);
}

TEST(AnchorArithmetic, EveryKindFittingAndTooBig)
{
    for (LayoutCase const& c : cases) {
        SCOPED_TRACE(trace(c));
        int const s = c.characters * fixed_10_advance;
        int const size = layout_size(c.kind, c.m1, s, c.m2, parent_width);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(layout_position(c.kind, c.m1, size, c.m2, parent_width), c.offset);
        EXPECT_EQ(layout_extent(c.kind, c.m1, s, c.m2), c.extent);
    }
}

TEST(AnchorArithmetic, RoundingAndTheFarSide)
{
    // MAX_SIDE: the near border plays no part in the position.
    EXPECT_EQ(layout_size(layout_max_side, 0, 30, 10, 100), 30);
    EXPECT_EQ(layout_position(layout_max_side, 0, 30, 10, 100), 60);
    EXPECT_EQ(layout_size(layout_max_side, 0, 200, 10, 100), 90);
    EXPECT_EQ(layout_position(layout_max_side, 0, 90, 10, 100), 0);
    // (101 - 50) / 2 truncates.
    EXPECT_EQ(layout_position(layout_center, 0, 50, 0, 101), 25);
    // A parent smaller than its borders never gives a negative size.
    EXPECT_EQ(layout_size(layout_min_side, 30, 10, 0, 20), 0);
    EXPECT_EQ(layout_size(layout_ratio, 30, 10, 0, 20), 0);
}

TEST(AnchorArithmetic, KeywordsMatchExactly)
{
    for (LayoutKeyword const& row : layout_keywords) {
        LayoutKind kind = layout_ratio;
        EXPECT_TRUE(parse_layout_kind(row.keyword, kind));
        EXPECT_EQ(kind, row.kind);
    }
    LayoutKind kind = layout_ratio;
    for (std::u16string_view text : { u"", u"center", u"CENTER ", u"MIN_SIDE_NO_SIZ", u"BOTH_SIDE_NO_SIZEX" })
        EXPECT_FALSE(parse_layout_kind(text, kind));
    EXPECT_EQ(kind, layout_ratio);
}

class AnchorLayout : public SkinTreeTest { };

// The same table through a tree: a text child that grows to its text in the test font, placed by
// the root's layout.
TEST_F(AnchorLayout, TreesPlaceChildrenByTheTable)
{
    std::vector<std::pair<std::u16string, TestNode>> nodes;
    for (LayoutCase const& c : cases) {
        TestNode text(u"text", u"child");
        text.str(u"text", std::u16string(std::size_t(c.characters), u'a'))
            .font(u"font", fixed_font_10)
            .integer(u"grow", 1)
            .str(u"anchor_x", c.keyword)
            .point(u"border_min", std::int16_t(c.m1), 0)
            .point(u"border_max", std::int16_t(c.m2), 0);
        nodes.emplace_back(u"Layout" + std::u16string(1, char16_t(u'A' + nodes.size())), TestNode().child(text));
    }
    auto properties = load(nodes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        LayoutCase const& c = cases[i];
        SCOPED_TRACE(trace(c));
        Form root;
        ASSERT_TRUE(root.bind_to_node(*properties, nodes[i].first));
        EXPECT_EQ(root.cached_measure_x().preferred, c.extent);
        root.place_x(1000, parent_width);
        root.place_y(0, 50);
        Element const& child = *root.child(0);
        EXPECT_EQ(child.x(), 1000 + c.offset);
        EXPECT_EQ(child.width(), c.size);
    }
}

TEST_F(AnchorLayout, TheVerticalAxisReadsTheYMembers)
{
    // One line of the test font is 14 high: in a root 50 high with borders 6 and 4 it sits at 6
    // (MIN_SIDE), at 32 (MAX_SIDE) or at 6 + (50 - 6 - 14 - 4) / 2 = 19 (CENTER).
    struct Case {
        char16_t const* keyword;
        int y, height;
    } const vertical[] = { { u"MIN_SIDE", 6, 14 }, { u"MAX_SIDE", 32, 14 }, { u"CENTER", 19, 14 }, { u"BOTH_SIDE", 6, 40 } };
    for (auto const& c : vertical) {
        TestNode text(u"text", u"child");
        text.str(u"text", u"abc").font(u"font", fixed_font_10).integer(u"grow", 1).str(u"anchor_y", c.keyword);
        text.point(u"border_min", 0, 6).point(u"border_max", 0, 4);
        auto properties = load({ { u"Layout", TestNode().child(text) } });
        Form root;
        ASSERT_TRUE(root.bind_to_node(*properties, u"Layout"));
        EXPECT_EQ(root.cached_measure_y().preferred, 6 + 14 + 4);
        root.place_x(0, 100);
        root.place_y(200, 50);
        EXPECT_EQ(root.child(0)->y(), 200 + c.y);
        EXPECT_EQ(root.child(0)->height(), c.height);
        EXPECT_EQ(root.child(0)->x(), 0) << "BOTH_SIDE across";
        EXPECT_EQ(root.child(0)->width(), 100);
    }
}

} // namespace
