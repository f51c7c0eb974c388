// The anchor arithmetic of one axis: where a child of preferred size s sits in a parent extent P
// with the borders m1 (border_min) and m2 (border_max), and how much of the parent's measure it
// claims. Sizes are never below 0; divisions truncate toward zero. The *_NO_SIZE kinds neither
// count in the parent's measure nor are clipped to the parent.
#pragma once

#include <toolkit/skin/layout_kind.h>

#include <cstdint>

// The child's size.
std::int32_t layout_size(LayoutKind kind, std::int32_t m1, std::int32_t s, std::int32_t m2, std::int32_t parent);
// The child's offset from the parent's x or y, for the size layout_size gave.
std::int32_t layout_position(LayoutKind kind, std::int32_t m1, std::int32_t size, std::int32_t m2, std::int32_t parent);
// What the child adds to its parent's measure.
std::int32_t layout_extent(LayoutKind kind, std::int32_t m1, std::int32_t s, std::int32_t m2);
