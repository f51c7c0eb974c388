/*
 * Divides a length among table cells in stages. A length that does not exceed the minimums is
 * split in proportion to them; otherwise each cell starts at its minimum, grows toward its
 * preferred size, and cells with a positive ratio take part in what is left. Splits are
 * differences of running totals, so rounding does not build up from cell to cell.
 */
#include <toolkit/controls/table_shares.h>

namespace {

// (a x b) / n without overflow (skins may give any 32-bit ratio), held to the 64-bit range.
std::int64_t scaled(std::int64_t a, std::int64_t b, std::int64_t n)
{
    __int128 const value = __int128(a) * b / n;
    if (value > INT64_MAX)
        return INT64_MAX;
    return value < INT64_MIN ? INT64_MIN : std::int64_t(value);
}

// The caller guarantees 0 < available <= sum_minimum, so the divisor is not zero.
void scale_minimums(std::vector<TableCell> const& cells, std::int64_t available, std::int64_t sum_minimum,
    std::vector<std::int64_t>& shares)
{
    std::int64_t running = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::int64_t const minimum = cells[i].measure.minimum;
        // Subtracting rounded running totals makes the shares add up to available. Minimums of 5,
        // 5 and 5 in a length of 10 give 3, 3 and 4, where rounding each alone would lose one.
        shares[i] = scaled(running + minimum, available, sum_minimum) - scaled(running, available, sum_minimum);
        running += minimum;
    }
}

// Gives out the room evenly among the children below their preferred size; a child's share
// beyond its own room goes round again to the others.
void grow_toward_preferred(std::vector<TableCell> const& cells, std::int64_t give, std::vector<std::int64_t>& shares)
{
    std::int64_t growing = 0;
    for (TableCell const& cell : cells)
        growing += cell.measure.preferred != cell.measure.minimum ? 1 : 0;
    // A further round needs excess, which arises only when a cell was capped at its preferred
    // size. That cell has no room next time, so the rounds come to an end.
    while (give != 0 && growing > 0) {
        std::int64_t accumulated = 0;
        std::int64_t excess = 0;
        std::int64_t still_growing = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            std::int64_t const room = std::int64_t(cells[i].measure.preferred) - shares[i];
            if (room <= 0)
                continue;
            // Spreads the remainder the same way: 7 between two cells gives 3 and 4.
            std::int64_t const share = (accumulated + give) / growing - accumulated / growing;
            accumulated += give;
            if (share < room) {
                shares[i] += share;
                ++still_growing;
            } else {
                // With minimums of 0, preferred sizes of 10 and 100 and 60 to give, each is
                // offered 30. The first stops at 10 and returns 20, and the second round brings
                // the other to 50.
                shares[i] = cells[i].measure.preferred;
                excess += share - room;
            }
        }
        growing = still_growing;
        give = excess;
    }
}

void share_by_ratio(std::vector<TableCell> const& cells, std::int64_t extra, std::vector<std::int64_t>& shares)
{
    std::int64_t with_ratio = 0;
    for (TableCell const& cell : cells)
        with_ratio += cell.ratio > 0 ? 1 : 0;
    // with_ratio is a divisor below, so zero must leave here. The extra then goes to no cell, and
    // the end of the table stays empty.
    if (with_ratio == 0 || extra == 0)
        return;
    std::int64_t running = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::int64_t const ratio = cells[i].ratio;
        if (ratio <= 0)
            continue;
        shares[i] += scaled(running + ratio, extra, with_ratio) - scaled(running, extra, with_ratio);
        running += ratio;
    }
}

} // namespace

std::vector<std::int64_t> table_shares(std::vector<TableCell> const& cells, std::int64_t available)
{
    std::vector<std::int64_t> shares(cells.size(), 0);
    if (available <= 0)
        return shares;
    std::int64_t sum_preferred = 0;
    std::int64_t sum_minimum = 0;
    for (TableCell const& cell : cells) {
        sum_preferred += cell.measure.preferred;
        sum_minimum += cell.measure.minimum;
    }
    if (available <= sum_minimum) {
        scale_minimums(cells, available, sum_minimum, shares);
        return shares;
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        shares[i] = cells[i].measure.minimum;
    // With minimums summing to 50 and preferred sizes to 110, a length of 80 gives 30 and no
    // extra, while 150 gives 60 and an extra of 40.
    std::int64_t const give = available <= sum_preferred ? available - sum_minimum : sum_preferred - sum_minimum;
    std::int64_t const extra = available > sum_preferred ? available - sum_preferred : 0;
    grow_toward_preferred(cells, give, shares);
    share_by_ratio(cells, extra, shares);
    return shares;
}
