// The list's items, layout and painting.
#include <toolkit/controls/vlist_element.h>

#include <toolkit/controls/control_keys.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/properties.h>

#include <foundation/log/log.h>

#include <algorithm>
#include <cmath>

namespace {

// A row's band in whole pixels, 37.9 giving 37. Painting, hit testing and the height sums must all
// cut it the same way, or rows would drift from their bands.
std::int32_t truncated(double height) { return std::int32_t(height); }

} // namespace

VListElement::VListElement()
    : m_highlight_op(std::make_unique<CopySpanOp>())
{
    set_count(0);
}

VListElement::~VListElement()
{
    m_pressed_row = nullptr;
    clear_rows();
}

std::unique_ptr<Element> VListElement::create() { return std::make_unique<VListElement>(); }

void VListElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    m_scroll_border_min = properties.get_point(node, control_keys::scroll_border_min.name, Point()).y;
    m_scroll_border_max = properties.get_point(node, control_keys::scroll_border_max.name, Point()).y;
    m_grow = properties.get_int(node, control_keys::grow.name, 0) != 0;
    m_highlight_picture = properties.get_picture(node, control_keys::highlight.name, default_picture());
    // -1, also the result when the key is absent, selects plain copying instead of blending.
    std::int32_t const alpha = properties.get_int(node, control_keys::highlight_alpha.name, -1);
    if (alpha == -1)
        m_highlight_op = std::make_unique<CopySpanOp>();
    else
        m_highlight_op = std::make_unique<AlphaSpanOp>(alpha);
}

void VListElement::set_adapter(ListAdapter* adapter)
{
    m_adapter = adapter;
    // The count survives a change of adapter, but the rows bound by the old one go and the list
    // returns to the top.
    set_count(m_item_count);
}

void VListElement::set_count(int count)
{
    if (count < 0) {
        get_log() << u"VListElement::set_count refused count " << count << u"\n";
        return;
    }
    // Must come before clear_rows(), which destroys the row that m_pressed_row points to.
    release_pressed_row();
    m_item_count = count;
    clear_rows();
    clear_highlight();
    // Both indexes are exclusive ends of the realised range, so -1 and 0 mean that no item is
    // realised and all of them lie below.
    m_before_index = -1;
    m_after_index = 0;
    m_content_height = 0;
    m_target_height = 0;
    m_animating_rows = 0;
    m_scroll_position = m_scroll_border_min;
    m_velocity = 0.0;
    m_reanchor = true;
    // With grow the list's own height depends on its rows, so it has to be measured again;
    // otherwise a repaint is enough, since paint() realises the rows.
    if (m_grow)
        mark_measures_stale();
    else
        mark_redraw();
}

void VListElement::refresh_item(int index)
{
    // Items outside the range have no row to refresh. One inside it may also lack a row, just
    // after insert_item(), and then the loop finds nothing.
    if (index <= m_before_index || index >= m_after_index)
        return;
    for (auto& row : m_rows) {
        if (row->row_index() == index) {
            bind_row_at(*row, index, 0);
            return;
        }
    }
}

void VListElement::refresh_all()
{
    for (auto& row : m_rows) {
        // Index -1 marks a row whose item was removed, which leaves nothing to bind.
        if (row->row_index() != -1)
            bind_row_at(*row, row->row_index(), 0);
    }
}

void VListElement::insert_item(int index)
{
    if (index < 0 || index > m_item_count) {
        get_log() << u"VListElement::insert_item index out of range " << index << u"\n";
        return;
    }
    int const old_count = m_item_count;
    ++m_item_count;
    // With rows 3, 4 and 5 (before 2, after 6), inserting at 4 renumbers the last two to 5 and 6
    // and moves after to 7. Item 4 is then inside the range without a row, a gap to be filled
    // later. Inserting at 2 or less moves the whole range down by one instead.
    if (index < m_after_index) {
        if (index <= m_before_index)
            ++m_before_index;
        for (auto& row : m_rows) {
            if (row->row_index() >= index)
                row->set_row_index(row->row_index() + 1);
        }
        ++m_after_index;
    } else if (m_after_index == old_count) {
        // Appending when the last item was already in the range takes the new item in as a gap at
        // the end, so last_realised() stays true.
        ++m_after_index;
    }
}

void VListElement::remove_item(int index)
{
    if (index < 0 || index >= m_item_count) {
        get_log() << u"VListElement::remove_item index out of range " << index << u"\n";
        return;
    }
    --m_item_count;
    if (index >= m_after_index)
        return;
    if (index <= m_before_index)
        --m_before_index;
    for (auto& row : m_rows) {
        int const at = row->row_index();
        if (at == index) {
            if (row.get() == m_pressed_row)
                release_pressed_row();
            // The row stays in the list with its height, so the rows below do not jump; only its
            // link to an item is cut.
            row->set_row_index(-1);
            // A row still growing in gives its place in the count back here, and the cleared flag
            // keeps destroy_row() from subtracting it twice.
            if (row->animating()) {
                row->set_animating(false);
                --m_animating_rows;
            }
        } else if (at > index) {
            row->set_row_index(at - 1);
        }
    }
    --m_after_index;
}

void VListElement::scroll_to_item(int index)
{
    // The reset below would destroy the row under the pen.
    if (m_pressed_row)
        return;
    index = std::clamp(index, 0, m_item_count);
    set_count(m_item_count);
    // Has to follow set_count(), which puts the range at the top. For index 5 the empty range
    // becomes before 4, after 5, so item 5 is the next one downward and item 4 the next upward.
    m_before_index = index - 1;
    m_after_index = index;
    clear_highlight();
    m_scroll_position = m_scroll_border_min;
}

void VListElement::set_top_border(int border)
{
    if (border == m_scroll_border_min)
        return;
    m_scroll_border_min = border;
    mark_redraw();
}

// The index is set before bind_row() so that the row knows its item while binding; placing comes
// after, because new content can change the measures.
void VListElement::bind_row_at(ListRow& row, int index, int fresh)
{
    row.set_row_index(index);
    row.bind_row(*this, fresh);
    row.set_visible(true);
    place_row(row, width());
    show_row_state(row);
}

void VListElement::place_row(ListRow& row, std::int32_t row_width)
{
    if (!row.layout_stale())
        return;
    row.place_x(0, row_width);
    row.place_y(0, row.cached_measure_y().preferred);
}

void VListElement::show_row_state(ListRow& row)
{
    // A row that has captured the pointer handles the pen itself and keeps its normal look.
    bool const pressed = &row == m_pressed_row && !row.pointer_capture();
    Element* normal = row.find_child(u"#vlist_normal");
    Element* pressed_child = row.find_child(u"#vlist_pressed");
    Element* selected = row.find_child(u"#vlist_selected");
    // Listeners are detached before the visibility changes below, so switching looks does not
    // notify them.
    for (Element* child : { normal, pressed_child, selected }) {
        if (child)
            child->set_resize_listener(nullptr);
    }
    if (normal)
        normal->set_visible(!pressed);
    if (pressed_child)
        pressed_child->set_visible(pressed);
    if (selected)
        selected->set_visible(false);
}

// Leaves the height sums alone; set_count() zeroes them itself.
void VListElement::clear_rows()
{
    for (auto& row : m_rows)
        row->set_animating(false);
    m_rows.clear();
    m_animating_rows = 0;
}

// Returns the row after the destroyed one, so a walk over the list can go on from there. The
// height is read before the erase frees the row.
VListElement::Rows::iterator VListElement::destroy_row(Rows::iterator row)
{
    if (row->get() == m_pressed_row)
        release_pressed_row();
    std::int32_t const height = truncated((*row)->animated_height());
    m_content_height -= height;
    m_target_height -= height;
    if ((*row)->animating()) {
        (*row)->set_animating(false);
        --m_animating_rows;
    }
    return m_rows.erase(row);
}

double VListElement::view_height() const
{
    // With grow the list's own height is derived from the realised rows, so it cannot also decide
    // how many to realise.
    if (m_grow) {
        if (Application* application = Application::instance())
            return application->get_client_area().client_height;
    }
    return height();
}

void VListElement::clamp_to_content()
{
    if (!m_grow)
        return;
    // The empty space between the last row's end and the bottom border; negative while rows reach
    // past it.
    double const bottom_room = (double(height()) - m_scroll_border_max - m_content_height) - m_scroll_position;
    if (last_realised() && bottom_room > 0) {
        m_velocity = 0.0;
        m_scroll_position = double(height()) - m_scroll_border_max - m_content_height;
    }
    // Checked second so that the top wins when the content is short: with height 400, content 300,
    // no borders and position 50, the first check moves to 100 and this one back to 0.
    if (first_realised() && m_scroll_position - m_scroll_border_min > 0) {
        m_velocity = 0.0;
        m_scroll_position = m_scroll_border_min;
    }
}

void VListElement::layout_x()
{
    // A resize listener of the list's own children may rebuild the tree the list lives in.
    Watch const self = watch();
    Element::layout_x();
    if (!self.alive())
        return;
    for (auto& row : m_rows) {
        // place_row() skips a row whose layout is not stale, so each is marked to take the new
        // width.
        row->mark_measures_stale();
        place_row(*row, width());
    }
}

void VListElement::layout_y()
{
    Watch const self = watch();
    Element::layout_y();
    if (!self.alive())
        return;
    m_reanchor = true;
    // Keeps the end of the list in place when the view shrinks: from 600 to 400, position -100
    // becomes -300 and the last row stays as far from the bottom edge.
    if (height() < m_last_height && last_realised())
        m_scroll_position -= m_last_height - height();
    m_last_height = height();
}

void VListElement::measure_y(Measure& measure)
{
    Element::measure_y(measure);
    if (!m_grow)
        return;
    // The content height is known only from realised rows, so they are needed before measuring.
    // The minimum takes in just the borders, letting the list be squeezed below its content and
    // scroll.
    realize_rows();
    std::int64_t const borders = std::int64_t(m_scroll_border_min) + m_scroll_border_max;
    measure.preferred = std::max<std::int32_t>(measure.preferred, std::int32_t(std::min<std::int64_t>(m_content_height + borders, INT32_MAX)));
    measure.minimum = std::max<std::int32_t>(measure.minimum, std::int32_t(std::min<std::int64_t>(borders, INT32_MAX)));
}

void VListElement::on_visibility_changed(bool visible)
{
    Element::on_visibility_changed(visible);
    for (auto& row : m_rows)
        row->set_visible(visible);
}

void VListElement::paint(RenderSurface& surface, Point origin)
{
    realize_rows();
    // The list's own background is drawn only where no row lies: with height 400, position 30.5
    // and content 300, in the top 30 pixels and the bottom 70.
    std::int32_t const top = std::int32_t(std::floor(m_scroll_position));
    if (top > 0) {
        ClipScope const band(surface, origin, Size(width(), top));
        Element::paint(surface, origin);
    }
    std::int64_t const bottom = std::int64_t(height()) - m_content_height - top;
    if (bottom > 0) {
        ClipScope const band(surface, Point(origin.x, origin.y + height() - std::int32_t(bottom)), Size(width(), std::int32_t(bottom)));
        Element::paint(surface, origin);
    }
    ClipScope const list(surface, origin, size());
    std::int64_t y = std::int64_t(origin.y) + top;
    std::int64_t const end = std::int64_t(origin.y) + height();
    for (auto& row : m_rows) {
        std::int32_t const band = truncated(row->animated_height());
        if (y >= end)
            break;
        // Rows above the view are not drawn but still advance y.
        if (y + band > origin.y) {
            ClipScope const clip(surface, Point(origin.x, std::int32_t(y)), Size(width(), band));
            row->draw(surface, Point(origin.x, std::int32_t(y)));
        }
        y += band;
    }
    // Drawn last, over the rows and still inside the list's clip.
    paint_highlight(surface, origin);
}

VListElement::RowHit VListElement::row_at(Point point) const
{
    std::int64_t y = std::int64_t(this->y()) + std::int64_t(std::trunc(m_scroll_position));
    for (auto const& row : m_rows) {
        std::int64_t const band = truncated(row->animated_height());
        if (point.y >= y && point.y < y + band) {
            // A row shrinking out takes the point and yields no hit, rather than passing it to a
            // neighbour.
            if (row->row_index() == -1)
                return {};
            return { row.get(), Point(point.x - x(), std::int32_t(point.y - y)) };
        }
        y += band;
    }
    return {};
}

// Estimates the unseen part from the mean height of the visible items. Ten items of 50 pixels in a
// 200 pixel view scrolled by 125 leave 2.5 items above and 3.5 below; 4 items fill 200 pixels, so
// the total is 125 + 200 + 175 = 500, start 0.25 and end 0.65.
void VListElement::visible_fraction(double& start, double& end) const
{
    double const top_edge = m_scroll_border_min;
    double const bottom_edge = double(height()) - m_scroll_border_max;
    double above = m_before_index + 1;
    double below = m_item_count - m_after_index;
    double pixels = 0.0;
    double items = 0.0;
    double y = std::floor(m_scroll_position);
    for (auto const& row : m_rows) {
        double const h = truncated(row->animated_height());
        if (h > 0) {
            double const visible_top = std::clamp(top_edge, y, y + h);
            double const visible_bottom = std::clamp(bottom_edge, y, y + h);
            double const part = std::max(0.0, visible_bottom - visible_top);
            // A row wholly above the view adds 1 to above and 0 to below, one wholly beneath it
            // the reverse, and a cut row its hidden share.
            above += (visible_top - y) / h;
            below += (y + h - std::max(visible_bottom, visible_top)) / h;
            pixels += part;
            items += part / h;
        }
        y += h;
    }
    // With nothing visible there is no mean height to divide by, so the whole range is reported.
    if (items == 0.0) {
        start = 0.0;
        end = 1.0;
        return;
    }
    double const before = above * pixels / items;
    double const total = before + pixels + below * pixels / items;
    start = std::clamp(before / total, 0.0, 1.0);
    end = std::clamp((before + pixels) / total, start, 1.0);
}
