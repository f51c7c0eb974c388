#include "letter_case.h"

#include <device/text.h>

#include <array>

namespace device::detail {
namespace {

// Upper-case ranges and how their lower case is found. `step` 1: the whole range moves by
// `delta`; step 2: every other unit from `first` is upper case, its lower case is the next unit.
struct CaseRange {
    char16_t first;
    char16_t last;
    int delta;
    int step;
};

constexpr CaseRange k_ranges[] = {
    { 0x0041, 0x005A, 32, 1 },   // Basic Latin
    { 0x00C0, 0x00D6, 32, 1 },   // Latin-1
    { 0x00D8, 0x00DE, 32, 1 },
    { 0x0100, 0x012F, 1, 2 },    // Latin Extended-A
    { 0x0132, 0x0137, 1, 2 },
    { 0x0139, 0x0148, 1, 2 },
    { 0x014A, 0x0177, 1, 2 },
    { 0x0179, 0x017E, 1, 2 },
    { 0x01CD, 0x01DC, 1, 2 },    // Latin Extended-B, the regular runs
    { 0x01DE, 0x01EF, 1, 2 },
    { 0x01F8, 0x021F, 1, 2 },
    { 0x0222, 0x0233, 1, 2 },
    { 0x0388, 0x038A, 37, 1 },   // Greek
    { 0x038E, 0x038F, 63, 1 },
    { 0x0391, 0x03A1, 32, 1 },
    { 0x03A3, 0x03AB, 32, 1 },
    { 0x03D8, 0x03EF, 1, 2 },
    { 0x0400, 0x040F, 80, 1 },   // Cyrillic
    { 0x0410, 0x042F, 32, 1 },
    { 0x0460, 0x0481, 1, 2 },
    { 0x048A, 0x04BF, 1, 2 },
    { 0x04C1, 0x04CE, 1, 2 },
    { 0x04D0, 0x052F, 1, 2 },
    { 0x0531, 0x0556, 48, 1 },   // Armenian
    { 0x1E00, 0x1E95, 1, 2 },    // Latin Extended Additional
    { 0x1EA0, 0x1EFF, 1, 2 },
    { 0x24B6, 0x24CF, 26, 1 },   // circled letters
    { 0xFF21, 0xFF3A, 32, 1 },   // full-width Latin
};

// Pairs that fit no range: {upper, lower}, both ways.
constexpr std::pair<char16_t, char16_t> k_pairs[] = {
    { 0x0178, 0x00FF }, { 0x0386, 0x03AC }, { 0x038C, 0x03CC }, { 0x04C0, 0x04CF },
};
// One way only: capital I with dot lowers to i; dotless i, micro, final sigma and long s upper
// to I, Mu, Sigma and S (their partners already map to other letters).
constexpr std::pair<char16_t, char16_t> k_lower_only[] = { { 0x0130, 0x0069 } };
constexpr std::pair<char16_t, char16_t> k_upper_only[] = {
    { 0x0131, 0x0049 }, { 0x00B5, 0x039C }, { 0x03C2, 0x03A3 }, { 0x017F, 0x0053 },
};

struct CaseTables {
    std::array<char16_t, 0x10000> lower {};
    std::array<char16_t, 0x10000> upper {};

    CaseTables()
    {
        for (std::size_t i = 0; i < lower.size(); ++i)
            lower[i] = upper[i] = static_cast<char16_t>(i);
        for (auto const& r : k_ranges) {
            for (unsigned c = r.first; c <= r.last; c += static_cast<unsigned>(r.step)) {
                auto l = static_cast<char16_t>(c + static_cast<unsigned>(r.delta));
                lower[c] = l;
                upper[l] = static_cast<char16_t>(c);
            }
        }
        for (auto [u, l] : k_pairs) {
            lower[u] = l;
            upper[l] = u;
        }
        for (auto [from, to] : k_lower_only)
            lower[from] = to;
        for (auto [from, to] : k_upper_only)
            upper[from] = to;
    }
};

CaseTables const& tables()
{
    static CaseTables const instance;
    return instance;
}

} // namespace

char16_t to_lower(char16_t c) { return tables().lower[c]; }
char16_t to_upper(char16_t c) { return tables().upper[c]; }

std::u16string fold(std::u16string_view text)
{
    auto const& t = tables();
    std::u16string out(text);
    for (auto& c : out)
        c = t.lower[c];
    return out;
}

} // namespace device::detail

namespace {

DWORD map_in_place(LPWSTR text, DWORD length, std::array<char16_t, 0x10000> const& table)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = table[text[i]];
    return length;
}

} // namespace

DWORD CharLowerBuffW(LPWSTR text, DWORD length) { return map_in_place(text, length, device::detail::tables().lower); }
DWORD CharUpperBuffW(LPWSTR text, DWORD length) { return map_in_place(text, length, device::detail::tables().upper); }
