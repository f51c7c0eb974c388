// One layout axis of an element, so the controls that lay their children out along x and y
// alike (tables, the progress line) write the rule once.
#pragma once

#include <toolkit/skin/anchor_layout.h>
#include <toolkit/skin/element.h>

#include <cstdint>

enum class Axis { x, y };

inline std::int32_t axis_position(Element const& e, Axis axis) { return axis == Axis::x ? e.x() : e.y(); }
inline std::int32_t axis_extent(Element const& e, Axis axis) { return axis == Axis::x ? e.width() : e.height(); }
inline LayoutKind axis_anchor(Element const& e, Axis axis) { return axis == Axis::x ? e.anchor_x() : e.anchor_y(); }
inline std::int32_t axis_border_min(Element const& e, Axis axis)
{
    return axis == Axis::x ? e.border_min().x : e.border_min().y;
}
inline std::int32_t axis_border_max(Element const& e, Axis axis)
{
    return axis == Axis::x ? e.border_max().x : e.border_max().y;
}
inline std::int32_t axis_design(Element const& e, Axis axis)
{
    return axis == Axis::x ? e.design_size().x : e.design_size().y;
}
inline Measure axis_measure(Element& e, Axis axis) { return axis == Axis::x ? e.cached_measure_x() : e.cached_measure_y(); }
inline void axis_place(Element& e, Axis axis, std::int32_t position, std::int32_t size)
{
    if (axis == Axis::x)
        e.place_x(position, size);
    else
        e.place_y(position, size);
}

// Places the child of parent by its anchor for a size s, in a cell [start, start + cell).
inline void place_anchored(Element& child, Axis axis, std::int32_t start, std::int32_t s, std::int32_t cell)
{
    LayoutKind const kind = axis_anchor(child, axis);
    std::int32_t const m1 = axis_border_min(child, axis);
    std::int32_t const m2 = axis_border_max(child, axis);
    std::int32_t const size = layout_size(kind, m1, s, m2, cell);
    axis_place(child, axis, saturating_add(start, layout_position(kind, m1, size, m2, cell)), size);
}
