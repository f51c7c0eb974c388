#include <toolkit/skin/anchor_layout.h>

#include <algorithm>

namespace {

// Skin values and screen sizes are far from the 32-bit limits, but sums of them are taken in 64
// bits and held to the range so no input can overflow.
std::int32_t held(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t layout_size(LayoutKind kind, std::int32_t m1, std::int32_t s, std::int32_t m2, std::int32_t parent)
{
    std::int64_t const p = parent;
    std::int64_t size = s;
    switch (kind) {
    case layout_min_side:
        size = std::min<std::int64_t>(s, p - m1);
        break;
    case layout_both_side:
    case layout_both_side_no_size:
        size = p - m1 - m2;
        break;
    case layout_max_side:
        size = std::min<std::int64_t>(s, p - m2);
        break;
    case layout_ratio:
    case layout_center:
        size = std::min<std::int64_t>(s, p - m1 - m2);
        break;
    case layout_min_side_no_size:
    case layout_max_side_no_size:
    case layout_center_no_size:
        break;
    }
    return held(std::max<std::int64_t>(size, 0));
}

std::int32_t layout_position(LayoutKind kind, std::int32_t m1, std::int32_t size, std::int32_t m2, std::int32_t parent)
{
    std::int64_t const p = parent;
    switch (kind) {
    case layout_max_side:
    case layout_max_side_no_size:
        // The far side's border only: m1 plays no part.
        return held(std::max<std::int64_t>(0, p - size - m2));
    case layout_center:
    case layout_center_no_size:
        return held(m1 + std::max<std::int64_t>(0, (p - m1 - size - m2) / 2));
    default:
        return m1;
    }
}

std::int32_t layout_extent(LayoutKind kind, std::int32_t m1, std::int32_t s, std::int32_t m2)
{
    switch (kind) {
    case layout_min_side_no_size:
    case layout_max_side_no_size:
    case layout_both_side_no_size:
    case layout_center_no_size:
        return 0;
    default:
        return held(std::int64_t(m1) + s + m2);
    }
}
