// How a table shares its length among its visible children: each child's measure, and its
// "table_ratio" weight for the room left over once every child has its preferred size.
#pragma once

#include <toolkit/skin/measure.h>

#include <cstdint>
#include <vector>

struct TableCell {
    Measure measure;
    std::int32_t ratio = 0;
};

// The children's shares of the available length (the table's length less every child's borders):
// - none left (available <= 0): every share 0;
// - not even the minimums fit: the minimums scaled down, the shares adding up to available;
// - otherwise each child from its minimum toward its preferred size, the room given out evenly
//   among the children still growing, then what is left over by ratio: a child of ratio r gets
//   r / N of it, N the number of children with a ratio (so ratios of 1 share it exactly).
std::vector<std::int64_t> table_shares(std::vector<TableCell> const& cells, std::int64_t available);
