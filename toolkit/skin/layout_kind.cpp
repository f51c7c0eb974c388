#include <toolkit/skin/layout_kind.h>

bool parse_layout_kind(std::u16string_view text, LayoutKind& kind)
{
    // A view compares lengths before units, so most keywords are ruled out at once.
    for (LayoutKeyword const& row : layout_keywords) {
        if (row.keyword == text) {
            kind = row.kind;
            return true;
        }
    }
    return false;
}
