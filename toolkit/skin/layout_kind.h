// The anchor mode of one axis of an element, as the skin names it. The skin compiler checks its
// sources against the same keywords.
#pragma once

#include <string_view>

enum LayoutKind : int {
    layout_min_side = 0,
    layout_both_side = 1,
    layout_max_side = 2,
    layout_ratio = 3,
    layout_center = 4,
    layout_min_side_no_size = 5,
    layout_max_side_no_size = 6,
    layout_both_side_no_size = 7,
    layout_center_no_size = 8,
};

struct LayoutKeyword {
    LayoutKind kind;
    std::u16string_view keyword;
};

// Every kind with its keyword (exact, case-sensitive), in value order.
constexpr LayoutKeyword layout_keywords[] = {
    { layout_min_side, u"MIN_SIDE" },
    { layout_both_side, u"BOTH_SIDE" },
    { layout_max_side, u"MAX_SIDE" },
    { layout_ratio, u"RATIO" },
    { layout_center, u"CENTER" },
    { layout_min_side_no_size, u"MIN_SIDE_NO_SIZE" },
    { layout_max_side_no_size, u"MAX_SIDE_NO_SIZE" },
    { layout_both_side_no_size, u"BOTH_SIDE_NO_SIZE" },
    { layout_center_no_size, u"CENTER_NO_SIZE" },
};

// Sets kind to the keyword's and returns true; leaves kind as it was for any other text.
bool parse_layout_kind(std::u16string_view text, LayoutKind& kind);
