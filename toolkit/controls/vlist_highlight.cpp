// The list's keyboard highlight: a bar at a fractional item position that Up and Down set gliding
// from row to row, braking so that it stops on the next row, and that scrolls the list to keep
// itself near the middle of the view; Enter chooses the row under it.
//
// The bar's walks take only the rows it may rest on: live (not shrinking out), shown, and with a
// band of at least one pixel, so a row that has just started to grow in is passed over and no
// position divides by a height of 0. Every row still moves the running y by its band.
#include <toolkit/controls/vlist_element.h>

#include <toolkit/controls/kinetic_motion.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/shell/key_codes.h>

#include <algorithm>
#include <cmath>

namespace {

std::int32_t truncated(double height) { return std::int32_t(height); }

bool is_target(ListRow const& row)
{
    return row.shown() && row.row_index() != -1 && truncated(row.animated_height()) > 0;
}

// Calls visit(row, top, band) for every target row from the first, the tops running from start by
// every row's band, until visit returns false.
template <class Visit>
void walk_targets(VListElement::Rows const& rows, double start, Visit visit)
{
    double top = start;
    for (auto const& row : rows) {
        double const band = truncated(row->animated_height());
        if (is_target(*row) && !visit(*row, top, band))
            return;
        top += band;
    }
}

// The target rows around a point of the walk: prev the last one before or at it, next the first
// one after it, with their tops (from start) and bands.
struct Neighbours {
    ListRow const* prev = nullptr;
    double prev_top = 0, prev_band = 0;
    ListRow const* next = nullptr;
    double next_top = 0, next_band = 0;
};

template <class AtOrBefore>
Neighbours neighbours(VListElement::Rows const& rows, double start, AtOrBefore at_or_before)
{
    Neighbours found;
    walk_targets(rows, start, [&](ListRow const& row, double top, double band) {
        if (at_or_before(row, top)) {
            found.prev = &row;
            found.prev_top = top;
            found.prev_band = band;
            return true;
        }
        found.next = &row;
        found.next_top = top;
        found.next_band = band;
        return false;
    });
    return found;
}

int rounded(double position) { return int(std::trunc(position + 0.5)); }

} // namespace

VListElement::VisibleRows VListElement::visible_rows() const
{
    VisibleRows visible;
    double const top_edge = double(y()) + m_scroll_border_min;
    double const bottom_edge = double(y()) + height() - m_scroll_border_max;
    walk_targets(m_rows, double(y()) + std::floor(m_scroll_position), [&](ListRow const& row, double top, double band) {
        double const hidden_top = std::clamp(top_edge - top, 0.0, band);
        double const shown_bottom = std::clamp(bottom_edge - top, 0.0, band);
        if (shown_bottom - hidden_top > 0) {
            if (visible.items.first == -1) {
                visible.items.first = row.row_index();
                visible.pixels.top = std::int64_t(top);
            }
            visible.items.last = row.row_index();
            visible.pixels.bottom = std::int64_t(top + band);
        }
        return true;
    });
    return visible;
}

VListElement::ItemRange VListElement::visible_index_range() const { return visible_rows().items; }

VListElement::PixelRange VListElement::visible_pixel_range() const { return visible_rows().pixels; }

// Interpolated as start + share x (end - start), so a whole position lands exactly on its row.
bool VListElement::highlight_geometry(double position, double& top, double& height) const
{
    Neighbours const n = neighbours(
        m_rows, double(y()) + m_scroll_position, [position](ListRow const& row, double) { return row.row_index() <= position; });
    if (n.prev && n.next) {
        double const share = (position - n.prev->row_index()) / (n.next->row_index() - n.prev->row_index());
        top = n.prev_top + share * (n.next_top - n.prev_top);
        height = n.prev_band + share * (n.next_band - n.prev_band);
    } else if (n.next) {
        top = n.next_top + (position - n.next->row_index()) * n.next_band;
        height = n.next_band;
    } else if (n.prev) {
        top = n.prev_top + (position - n.prev->row_index()) * n.prev_band;
        height = n.prev_band;
    } else {
        return false;
    }
    return true;
}

double VListElement::index_at_position(double bar_top) const
{
    Neighbours const n
        = neighbours(m_rows, double(y()) + m_scroll_position, [bar_top](ListRow const&, double top) { return top <= bar_top; });
    if (n.prev && n.next) {
        return n.prev->row_index()
            + (n.next->row_index() - n.prev->row_index()) * (bar_top - n.prev_top) / (n.next_top - n.prev_top);
    }
    if (n.prev)
        return n.prev->row_index() + (bar_top - n.prev_top) / n.prev_band;
    if (n.next)
        return n.next->row_index() + (bar_top - n.next_top) / n.next_band;
    return -1.0;
}

int VListElement::nearest_row_index(double position, bool forward) const
{
    int found = -1;
    walk_targets(m_rows, 0.0, [&](ListRow const& row, double, double) {
        if (forward && row.row_index() > position) {
            found = row.row_index();
            return false;
        }
        if (!forward && row.row_index() < position)
            found = row.row_index();
        return true;
    });
    return found == -1 ? rounded(position) : found;
}

bool VListElement::step_highlight(bool down)
{
    double const push = down ? kinetic::highlight_key_speed : -kinetic::highlight_key_speed;
    if (m_highlight_position < 0) {
        ItemRange const visible = visible_index_range();
        if (visible.first != -1) {
            m_highlight_position = down ? visible.first : visible.last;
            m_highlight_velocity = push;
        }
    } else if (down ? m_highlight_position < m_item_count - 1 : m_highlight_position > 0) {
        m_highlight_velocity += push;
    }
    mark_redraw();
    return true;
}

bool VListElement::on_key(KeyEvent const& event)
{
    if (event.down && !m_pressed_row) {
        if (event.key == key_up || event.key == key_down)
            return step_highlight(event.key == key_down);
        if (event.key == key_enter && m_highlight_position >= 0 && m_highlight_position < m_item_count) {
            // Past item_count - 0.5 the rounded position would name an item that is not there.
            int const index = std::min(rounded(m_highlight_position), m_item_count - 1);
            if (m_adapter)
                m_adapter->row_chosen(*this, index);
            return true;
        }
    }
    if (!event.down)
        m_highlight_velocity
            = std::clamp(m_highlight_velocity, -kinetic::highlight_key_speed, kinetic::highlight_key_speed);
    if (m_highlight_position >= 0) {
        int const index = rounded(m_highlight_position);
        for (auto& row : m_rows) {
            if (row->row_index() != index || !row->shown())
                continue;
            Watch const self = watch();
            if (row->on_key(event))
                return true;
            if (!self.alive())
                return false;
            break;
        }
    }
    return Element::on_key(event);
}

void VListElement::glide(double dt)
{
    if (m_highlight_position < 0 || m_highlight_velocity == 0.0)
        return;
    double v = m_highlight_velocity;
    double top = 0, bar_height = 0;
    if (!highlight_geometry(m_highlight_position, top, bar_height))
        top = bar_height = 0;
    double new_top = top + v * dt;
    if (std::fabs(v) == kinetic::highlight_least_speed && m_highlight_position == std::floor(m_highlight_position)) {
        new_top = top;
        v = 0;
    } else if (std::fabs(v) <= kinetic::highlight_key_speed) {
        // Brakes so as to stop on the next row in its direction.
        double target_top = 0, target_height = 0;
        highlight_geometry(nearest_row_index(m_highlight_position, v > 0), target_top, target_height);
        double const dist = target_top - top;
        if (std::fabs(dist) <= kinetic::highlight_snap) {
            new_top = target_top;
            v = 0;
        } else {
            double const braking = v * v / (2 * dist);
            if (v > 0) {
                v = std::max(kinetic::highlight_least_speed, v - braking * dt);
                new_top = std::min(target_top, top + v * dt);
            } else {
                v = std::min(-kinetic::highlight_least_speed, v - braking * dt);
                new_top = std::max(target_top, top + v * dt);
            }
        }
    }

    // Scrolls only the bar's way, toward the middle, and not once the end it moves to is in view.
    double const middle = (double(height()) - m_scroll_border_max - m_scroll_border_min) * 0.5 + y();
    double d = (new_top + bar_height * 0.5) - middle;
    if (v == 0 || (v > 0 && d < 0) || (v < 0 && d > 0))
        d = 0;
    if (d != 0) {
        int first_live = -1, last_live = -1;
        for (auto const& row : m_rows) {
            if (row->row_index() == -1)
                continue;
            if (first_live == -1)
                first_live = row->row_index();
            last_live = row->row_index();
        }
        PixelRange const shown = visible_pixel_range();
        bool const bottom_in_view = v > 0 && last_live != -1 && last_live >= m_item_count - 1
            && shown.bottom <= std::int64_t(y()) + height() - m_scroll_border_max;
        bool const top_in_view = v < 0 && first_live != -1 && first_live <= 0
            && shown.top >= std::int64_t(y()) + m_scroll_border_min;
        if (bottom_in_view || top_in_view)
            d = 0;
    }
    if (d != 0) {
        m_scroll_position -= d;
        clamp_to_content();
        realize_rows();
        new_top -= d;
    }

    m_highlight_position = index_at_position(new_top);
    m_highlight_velocity = v;
    if (m_highlight_position < 0 || m_highlight_position >= m_item_count) {
        ItemRange const visible = visible_index_range();
        m_highlight_position = m_highlight_position < 0 ? visible.first : visible.last;
        m_highlight_velocity = 0;
    }
    mark_redraw();
}

void VListElement::paint_highlight(RenderSurface& surface, Point origin)
{
    if (m_highlight_picture == default_picture() || m_highlight_position < 0)
        return;
    double top = 0, bar_height = 0;
    if (!highlight_geometry(m_highlight_position, top, bar_height))
        return;
    // The bar's top is in root coordinates; the origin may be elsewhere (a render cache).
    Point const at(origin.x, origin.y + std::int32_t(std::trunc(top - y())));
    m_highlight_picture.draw(surface, at, Size(width(), truncated(bar_height)), *m_highlight_op);
}
