// The list's row virtualisation: realising the rows the view shows, recycling those it no longer
// shows, re-anchoring the content to the bottom border, and filling the gaps that inserted items
// leave, nearest the anchor first.
#include <toolkit/controls/vlist_element.h>

#include <toolkit/controls/kinetic_motion.h>

#include <algorithm>
#include <optional>

namespace {

std::int32_t truncated(double height) { return std::int32_t(height); }

// At most this many rows grow or shrink at once.
constexpr int max_animating_rows = 4;

} // namespace

std::unique_ptr<ListRow> VListElement::make_row(int index)
{
    if (!m_adapter)
        return nullptr;
    std::unique_ptr<ListRow> row = m_adapter->create_row(*this, index);
    if (row)
        bind_row_at(*row, index, 1);
    return row;
}

void VListElement::realize_rows()
{
    if (!m_adapter)
        return;
    double const view = view_height();
    fill_above();
    if (m_highlight_velocity < 0 && first_realised() && m_scroll_position > m_scroll_border_min)
        m_scroll_position = m_scroll_border_min;
    recycle_top();
    fill_below(view);
    if (m_highlight_velocity > 0 && !first_realised() && last_realised()
        && m_scroll_position < view - m_content_height - m_scroll_border_max)
        m_scroll_position = view - m_content_height - m_scroll_border_max;
    recycle_bottom(view);
    if (m_reanchor)
        reanchor_rows(view);
}

std::optional<std::int32_t> VListElement::realise_above()
{
    std::unique_ptr<ListRow> row = make_row(m_before_index);
    if (!row) {
        // The adapter dropped the item: the indices stay in step with its data.
        remove_item(m_before_index);
        return std::nullopt;
    }
    std::int32_t const h = row->height();
    row->set_animated_height(h);
    m_content_height += h;
    m_target_height += h;
    --m_before_index;
    m_rows.push_front(std::move(row));
    return h;
}

void VListElement::fill_above()
{
    while (m_before_index != -1 && m_scroll_position > 0) {
        if (std::optional<std::int32_t> const h = realise_above())
            m_scroll_position -= *h;
    }
}

void VListElement::recycle_top()
{
    while (!m_rows.empty() && m_rows.front()->animated_height() < -m_scroll_position) {
        ListRow& row = *m_rows.front();
        m_scroll_position += truncated(row.animated_height());
        if (row.row_index() != -1)
            m_before_index = row.row_index();
        destroy_row(m_rows.begin());
    }
}

void VListElement::fill_below(double view)
{
    while (m_after_index < m_item_count && m_content_height + m_scroll_position < view) {
        std::unique_ptr<ListRow> row = make_row(m_after_index);
        if (!row) {
            // The adapter dropped the item: the list ends there.
            --m_item_count;
            continue;
        }
        std::int32_t const h = row->height();
        row->set_animated_height(h);
        m_content_height += h;
        m_target_height += h;
        ++m_after_index;
        m_rows.push_back(std::move(row));
    }
}

void VListElement::recycle_bottom(double view)
{
    while (!m_rows.empty() && m_content_height + m_scroll_position - m_rows.back()->animated_height() > view) {
        ListRow& row = *m_rows.back();
        if (row.row_index() != -1)
            m_after_index = row.row_index();
        destroy_row(std::prev(m_rows.end()));
    }
}

void VListElement::reanchor_rows(double view)
{
    double const bottom = view - m_scroll_border_max;
    double const gap = bottom - (m_content_height + m_scroll_position);
    if (gap > 0)
        m_scroll_position = std::min(m_scroll_position + gap, double(m_scroll_border_min));
    while (m_before_index != -1 && m_content_height + m_scroll_position < bottom) {
        double const room = (view - m_content_height - m_scroll_border_max) - m_scroll_position;
        std::optional<std::int32_t> const h = realise_above();
        if (h && *h > room)
            m_scroll_position += room - *h;
    }
    m_reanchor = false;
}

void VListElement::fill_gap(Gap const& gap, int anchor)
{
    if (m_animating_rows >= max_animating_rows)
        return;
    // The indices are read now: a dropped item of an earlier gap has moved those after it.
    int const lo = gap.lo_is_before ? m_before_index : (*gap.lo)->row_index();
    int hi = gap.hi_is_after ? m_after_index : (*gap.hi)->row_index();
    int const n = std::min(max_animating_rows - m_animating_rows, hi - lo - 1);
    if (n <= 0)
        return;
    Rows::iterator position;
    int first;
    if (anchor <= lo) {
        first = lo + 1;
        position = gap.lo_is_before ? m_rows.begin() : std::next(gap.lo);
    } else if (anchor >= hi) {
        first = hi - n;
        position = gap.hi;
    } else {
        first = std::clamp(anchor - n / 2, lo + 1, hi - n);
        position = gap.hi;
    }
    int made = 0;
    for (int index = first; made < n && index < hi;) {
        std::unique_ptr<ListRow> row = make_row(index);
        if (!row) {
            remove_item(index);
            --hi;
            continue;
        }
        row->set_animated_height(0.0);
        row->set_animating(true);
        ++m_animating_rows;
        m_target_height += row->height();
        m_rows.insert(position, std::move(row));
        ++made;
        ++index;
    }
}

void VListElement::animate_rows(double dt, int anchor, bool& moving)
{
    m_content_height = 0;
    m_target_height = 0;
    int prev = m_before_index;
    double const step = kinetic::row_speed * dt;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        ListRow& row = **it;
        row.tick(dt);
        double height = row.animated_height();
        double const h0 = height;
        if (row.row_index() == -1) {
            if (h0 != 0.0)
                moving = true;
            if (approach(height, 0.0, step)) {
                row.set_animated_height(0.0);
                if (it->get() == m_pressed_row)
                    release_pressed_row();
                it = m_rows.erase(it);
                continue;
            }
            row.set_animated_height(height);
            if (prev < anchor) {
                double shift = h0 - height;
                // While item 0 is realised the first row never moves below the list's top edge.
                if (first_realised())
                    shift = m_scroll_position > 0 ? 0.0 : std::min(shift, -m_scroll_position);
                m_scroll_position += shift;
            }
            m_content_height += truncated(height);
            m_target_height += truncated(height);
        } else {
            place_row(row, width());
            if (h0 != row.height())
                moving = true;
            bool const arrived = approach(height, row.height(), step);
            row.set_animated_height(height);
            if (arrived && row.animating()) {
                row.set_animating(false);
                --m_animating_rows;
            } else if (!arrived && !row.animating()) {
                row.set_animating(true);
                ++m_animating_rows;
            }
            if (row.row_index() < anchor)
                m_scroll_position -= height - h0;
            else if (row.row_index() == anchor)
                m_scroll_position -= (height - h0) * 0.5;
            prev = row.row_index();
            m_content_height += truncated(height);
            m_target_height += row.height();
        }
        ++it;
    }
}

std::vector<VListElement::Gap> VListElement::find_gaps(int anchor, std::size_t& near_count)
{
    std::vector<Gap> gaps;
    near_count = 0;
    int prev = m_before_index;
    bool passed_live = false;
    Rows::iterator prev_row = m_rows.end();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        int const index = (*it)->row_index();
        if (index == -1)
            continue;
        if (index > prev + 1) {
            if (!passed_live && m_scroll_position <= 0)
                m_before_index = index - 1; // the items above are simply forgotten
            else
                gaps.push_back(Gap { prev_row, !passed_live, it, false });
        }
        prev = index;
        prev_row = it;
        passed_live = true;
        if (index < anchor)
            near_count = gaps.size();
    }
    if (m_after_index > prev + 1) {
        if ((double(height()) - m_content_height) - m_scroll_position <= 0)
            m_after_index = prev + 1;
        else
            gaps.push_back(Gap { prev_row, !passed_live, m_rows.end(), true });
    }
    return gaps;
}
