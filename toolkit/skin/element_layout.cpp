// Measuring and anchor layout of the element tree, and the markings that walk up to the root.
#include <toolkit/skin/element.h>

#include <toolkit/skin/anchor_layout.h>
#include <toolkit/skin/element_listener.h>

#include <algorithm>

void Element::mark_redraw()
{
    for (Element* e = this; e; e = e->m_parent)
        e->m_needs_redraw = true;
}

void Element::mark_measures_stale()
{
    for (Element* e = this; e; e = e->m_parent) {
        e->m_cached_width.preferred = -1;
        e->m_cached_height.preferred = -1;
        e->m_layout_stale = true;
    }
}

void Element::set_border_min(Point point)
{
    if (point == m_border_min)
        return;
    m_border_min = point;
    mark_measures_stale();
}

void Element::set_design_size(Point point)
{
    if (point == m_design_size)
        return;
    m_design_size = point;
    mark_measures_stale();
}

void Element::set_anchors(LayoutKind x, LayoutKind y)
{
    if (x == m_anchor_x && y == m_anchor_y)
        return;
    m_anchor_x = x;
    m_anchor_y = y;
    mark_measures_stale();
}

Measure Element::cached_measure_x()
{
    if (m_cached_width.preferred == -1) {
        m_cached_width = Measure {};
        measure_x(m_cached_width);
    }
    return m_cached_width;
}

Measure Element::cached_measure_y()
{
    if (m_cached_height.preferred == -1) {
        m_cached_height = Measure {};
        measure_y(m_cached_height);
    }
    return m_cached_height;
}

namespace {

// One axis of measure_x and measure_y: the design size, then every child's anchored extent.
template<typename ChildAxis>
void measure_axis(Measure& m, std::int32_t design, std::size_t count, ChildAxis const& axis)
{
    m.preferred = std::max(m.preferred, design);
    m.minimum = std::max(m.minimum, design);
    for (std::size_t i = 0; i < count; ++i) {
        auto const [c, kind, m1, m2] = axis(i);
        std::int32_t const e = layout_extent(kind, m1, c.preferred, m2);
        m.preferred = std::max(m.preferred, e);
        m.minimum = std::max<std::int32_t>(m.minimum, std::int32_t(std::int64_t(c.minimum) + e - c.preferred));
    }
}

struct ChildMeasure {
    Measure measure;
    LayoutKind kind;
    std::int32_t m1;
    std::int32_t m2;
};

} // namespace

void Element::measure_x(Measure& measure)
{
    measure_axis(measure, m_design_size.x, m_children.size(), [this](std::size_t i) {
        Element& c = *m_children[i];
        return ChildMeasure { c.cached_measure_x(), c.m_anchor_x, c.m_border_min.x, c.m_border_max.x };
    });
}

void Element::measure_y(Measure& measure)
{
    measure_axis(measure, m_design_size.y, m_children.size(), [this](std::size_t i) {
        Element& c = *m_children[i];
        return ChildMeasure { c.cached_measure_y(), c.m_anchor_y, c.m_border_min.y, c.m_border_max.y };
    });
}

namespace {

struct Placement {
    std::int32_t offset;
    std::int32_t size;
};

// Where a child of preferred size s goes along one axis of a parent of that extent.
Placement anchored(LayoutKind kind, std::int32_t m1, std::int32_t s, std::int32_t m2, std::int32_t extent)
{
    std::int32_t const size = layout_size(kind, m1, s, m2, extent);
    return { layout_position(kind, m1, size, m2, extent), size };
}

} // namespace

// A resize listener may rebuild the tree under the layout (as a pen, key or tick handler may):
// after each child this element stops unless it is still alive with the same children.
void Element::layout_x()
{
    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Element& c = *m_children[i];
        Placement const p = anchored(c.m_anchor_x, c.m_border_min.x, c.cached_measure_x().preferred, c.m_border_max.x, m_width);
        c.place_x(saturating_add(m_x, p.offset), p.size);
        if (!self.alive() || m_child_list_version != version)
            return;
    }
}

void Element::layout_y()
{
    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Element& c = *m_children[i];
        Placement const p = anchored(c.m_anchor_y, c.m_border_min.y, c.cached_measure_y().preferred, c.m_border_max.y, m_height);
        c.place_y(saturating_add(m_y, p.offset), p.size);
        if (!self.alive() || m_child_list_version != version)
            return;
    }
}

void Element::place_x(std::int32_t new_x, std::int32_t new_width)
{
    if (new_x == m_x && new_width == m_width && !m_layout_stale)
        return;
    m_x = new_x;
    m_width = new_width;
    m_layout_stale = true;
    // A new width can change the height needed.
    m_cached_height.preferred = -1;
    m_needs_redraw = true;
    if (m_resize_listener) {
        Watch const self = watch();
        m_resize_listener->on_resized_x(*this, m_width);
        if (!self.alive())
            return;
    }
    layout_x();
}

void Element::place_y(std::int32_t new_y, std::int32_t new_height)
{
    if (new_y == m_y && new_height == m_height && !m_layout_stale)
        return;
    m_y = new_y;
    m_height = new_height;
    m_layout_stale = false;
    m_needs_redraw = true;
    if (m_resize_listener) {
        Watch const self = watch();
        m_resize_listener->on_resized_y(*this, m_height);
        if (!self.alive())
            return;
    }
    layout_y();
}
