// The names of the text alignments (indices of font.h), read by the text and rich text elements
// and checked by the skin compiler. Names match exactly, case-sensitive, against the whole text.
#pragma once

#include <toolkit/graphics/font.h>

#include <string_view>

struct AlignmentName {
    int value;
    std::u16string_view name;
};

constexpr AlignmentName horizontal_alignments[] = {
    { align_left, u"LEFT" },
    { align_center, u"CENTER" },
    { align_right, u"RIGHT" },
    { align_justify, u"JUSTIFY" },
};

constexpr AlignmentName vertical_alignments[] = {
    { align_top, u"TOP" },
    { align_vcenter, u"VCENTER" },
    { align_bottom, u"BOTTOM" },
};

// Sets value to the name's and returns true; leaves value as it was when the name is not in the
// table.
bool parse_halign(std::u16string_view name, int& value);
bool parse_valign(std::u16string_view name, int& value);
