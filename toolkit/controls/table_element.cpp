/*
 * Sums the visible children's measures along one axis, then divides the table's length among them
 * and places them one after another. The weights in m_ratios run parallel to the children, so
 * inserting, removing and reloading must keep both lists in step. layout_along takes the borders
 * off the length, lets table_shares divide the rest, and adds each child's borders back to form
 * its cell. Sums use 64 bits and are held to 32 before they reach an element.
 */
#include <toolkit/controls/table_element.h>

#include <toolkit/controls/control_keys.h>
#include <toolkit/controls/layout_axis.h>
#include <toolkit/controls/table_shares.h>
#include <toolkit/skin/properties.h>

#include <algorithm>

namespace {

// Limits a sum to the 32-bit range: two borders of INT32_MAX give INT32_MAX instead of wrapping to
// a negative number.
std::int32_t held(std::int64_t value) { return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }

std::int32_t borders(Element const& child, Axis axis)
{
    return held(std::int64_t(axis_border_min(child, axis)) + axis_border_max(child, axis));
}

} // namespace

TableElement::~TableElement() = default;

void TableElement::insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
    SkinNodeRecord const* node, std::u16string_view type)
{
    std::int32_t const ratio = properties && node ? properties->get_int(node, control_keys::table_ratio.name, 0) : 0;
    // Both lists get the same clamped index, so a ratio stays with its child.
    index = std::min(index, m_ratios.size());
    m_ratios.insert(m_ratios.begin() + std::ptrdiff_t(index), ratio);
    Element::insert_child(std::move(child), index, properties, node, type);
}

void TableElement::remove_child(Element& child, std::size_t index)
{
    if (index < m_ratios.size())
        m_ratios.erase(m_ratios.begin() + std::ptrdiff_t(index));
    Element::remove_child(child, index);
}

void TableElement::on_child_changed() { mark_measures_stale(); }

void TableElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    // Must come before Element::load: after a rebuild the child count is 0, so this empties the
    // list before new children add their ratios. Children still present keep theirs.
    m_ratios.resize(child_count());
    Element::load(properties, node);
}

void TableElement::measure_along(Measure& measure, Axis axis)
{
    measure.preferred = std::max(measure.preferred, axis_design(*this, axis));
    std::int64_t preferred = 0;
    std::int64_t give = 0;
    for (std::size_t i = 0; i < child_count(); ++i) {
        Element& c = *child(i);
        if (!c.visible())
            continue;
        Measure const m = axis_measure(c, axis);
        preferred += layout_extent(axis_anchor(c, axis), axis_border_min(c, axis), m.preferred, axis_border_max(c, axis));
        // Collects how far the children can shrink. Taking it off the preferred sum leaves the
        // borders plus the minimums: 170 preferred with 60 to give makes a minimum of 110.
        give += std::int64_t(m.preferred) - m.minimum;
    }
    measure.preferred = std::max(measure.preferred, held(preferred));
    measure.minimum = std::max(measure.minimum, held(preferred - give));
}

void TableElement::layout_along(Axis axis)
{
    std::vector<Element*> shown;
    std::vector<TableCell> cells;
    std::int64_t available = axis_extent(*this, axis);
    for (std::size_t i = 0; i < child_count(); ++i) {
        Element& c = *child(i);
        if (!c.visible())
            continue;
        shown.push_back(&c);
        // cells and shown skip hidden children, so they share an index with each other but not
        // with m_ratios, which is read by child index.
        cells.push_back({ axis_measure(c, axis), i < m_ratios.size() ? m_ratios[i] : 0 });
        available -= borders(c, axis);
    }
    std::int32_t const start = axis_position(*this, axis);
    std::vector<std::int64_t> const shares = available > 0 ? table_shares(cells, available) : std::vector<std::int64_t> {};
    // A resize listener may rebuild the tree: the walk stops unless the table and its children stay.
    Watch const self = watch();
    std::uint64_t const version = child_list_version();
    std::int64_t cursor = start;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // With no room left after the borders, the shown children collapse to size 0 at the start.
        // shares is empty then and must not be indexed.
        if (available <= 0) {
            axis_place(*shown[i], axis, start, 0);
        } else {
            std::int32_t const share = held(shares[i]);
            std::int32_t const cell = held(std::int64_t(share) + borders(*shown[i], axis));
            place_anchored(*shown[i], axis, held(cursor), share, cell);
            // Advances by the whole cell, whatever size the anchor gave the child. From start 20,
            // shares of 100 and 180 with borders of 10 each put the cells at 20 and 130, ending at
            // 320.
            cursor += cell;
        }
        // shown holds raw pointers, so the walk must stop before the next one if the children may
        // have been replaced.
        if (!self.alive() || child_list_version() != version)
            return;
    }
}

std::unique_ptr<Element> HTableElement::create() { return std::make_unique<HTableElement>(); }

void HTableElement::measure_x(Measure& measure) { measure_along(measure, Axis::x); }

void HTableElement::layout_x() { layout_along(Axis::x); }

std::unique_ptr<Element> VTableElement::create() { return std::make_unique<VTableElement>(); }

void VTableElement::measure_y(Measure& measure) { measure_along(measure, Axis::y); }

void VTableElement::layout_y() { layout_along(Axis::y); }
