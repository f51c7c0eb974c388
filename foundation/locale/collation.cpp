#include <foundation/locale/collation.h>

#include <algorithm>

bool collate_char_less(char16_t a, char16_t b)
{
    if (a >= collation_weights.size() || b >= collation_weights.size())
        return a < b;
    return collation_weights[a] < collation_weights[b];
}

bool collate_less(std::u16string const& lhs, std::u16string const& rhs)
{
    return std::lexicographical_compare(lhs.begin(), lhs.end(), rhs.begin(), rhs.end(), collate_char_less);
}
