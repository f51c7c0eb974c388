#include <toolkit/elements/alignment.h>

namespace {

template<std::size_t N>
bool parse_alignment(AlignmentName const (&table)[N], std::u16string_view name, int& value)
{
    for (AlignmentName const& row : table) {
        if (row.name == name) {
            value = row.value;
            return true;
        }
    }
    return false;
}

} // namespace

bool parse_halign(std::u16string_view name, int& value) { return parse_alignment(horizontal_alignments, name, value); }

bool parse_valign(std::u16string_view name, int& value) { return parse_alignment(vertical_alignments, name, value); }
