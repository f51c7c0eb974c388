/*
 * Lays out the children by their anchors, but replaces the measured size of the "#line" child with
 * a share of the element's own extent. set_value stores the fraction and marks the measures stale,
 * and the next layout on each axis reads it.
 */
#include <toolkit/controls/progress_element.h>

#include <toolkit/controls/layout_axis.h>

#include <cmath>

ProgressElement::~ProgressElement() = default;

std::unique_ptr<Element> ProgressElement::create() { return std::make_unique<ProgressElement>(); }

void ProgressElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    m_line_child = find_child(u"#line");
    if (m_line_child)
        m_line_child->set_resize_listener(nullptr);
}

void ProgressElement::set_value(double value)
{
    // An unchanged value costs no new layout.
    if (value == m_value)
        return;
    m_value = value;
    mark_measures_stale();
}

void ProgressElement::layout_x() { layout(Axis::x); }

void ProgressElement::layout_y() { layout(Axis::y); }

void ProgressElement::layout(Axis axis)
{
    std::int32_t const start = axis_position(*this, axis);
    std::int32_t const extent = axis_extent(*this, axis);
    // A resize listener may rebuild the tree: the walk stops unless the element and its children stay.
    Watch const self = watch();
    std::uint64_t const version = child_list_version();
    for (std::size_t i = 0; i < child_count(); ++i) {
        Element& c = *child(i);
        std::int32_t s = axis_measure(c, axis).preferred;
        if (&c == m_line_child) {
            // Asks for the line's extent at size 0, which leaves what its borders take under this
            // anchor. With an extent of 200, an inner of 10 and a value of 0.5, the line gets 95.
            std::int32_t const inner = layout_extent(axis_anchor(c, axis), axis_border_min(c, axis), 0, axis_border_max(c, axis));
            double const filled = double(std::int64_t(extent) - inner) * m_value;
            // Below 1, and anything that is not a number, fills nothing.
            s = filled >= 1.0 ? std::int32_t(std::fmin(filled, double(INT32_MAX))) : 0;
        }
        place_anchored(c, axis, start, s, extent);
        // Checks alive first, since reading the version needs a living element.
        if (!self.alive() || child_list_version() != version)
            return;
    }
}
