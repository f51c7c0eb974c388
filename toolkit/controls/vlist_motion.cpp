// The list's time and pen: the tick (row animations, gaps, scrolling with friction and springs),
// presses and releases of rows, drags and flings.
#include <toolkit/controls/vlist_element.h>

#include <toolkit/controls/kinetic_motion.h>

#include <algorithm>
#include <cmath>

void VListElement::tick(double dt)
{
    double const old_position = m_scroll_position;
    int const old_content = m_content_height;
    m_tracker.add_hold_time(dt);
    int const anchor = m_pressed_row ? m_pressed_row->row_index() : m_before_index + 1;

    bool moving = false;
    animate_rows(dt, anchor, moving);

    std::size_t near_count = 0;
    std::vector<Gap> const gaps = find_gaps(anchor, near_count);
    for (std::size_t i = near_count; i < gaps.size(); ++i)
        fill_gap(gaps[i], anchor);
    for (std::size_t i = near_count; i-- > 0;)
        fill_gap(gaps[i], anchor);

    scroll_step(dt);

    if (m_tracker.pressed() && m_pressed_row) {
        PenEvent const& press = m_tracker.press_event();
        if (row_at(Point(press.x, press.y)).row != m_pressed_row)
            release_pressed_row();
    }
    if (m_grow && m_content_height != old_content)
        mark_measures_stale();
    if (!effectively_visible())
        return;
    bool stale_row = false;
    for (auto const& row : m_rows)
        stale_row = stale_row || row->needs_redraw() || row->layout_stale();
    if (m_scroll_position != old_position || moving || stale_row)
        mark_redraw();
    glide(dt);
}

void VListElement::scroll_step(double dt)
{
    m_scroll_position += m_velocity * dt;
    clamp_to_content();
    realize_rows();
    if (m_rows.empty()) {
        m_scroll_position = m_scroll_border_min;
        m_velocity = 0.0;
    }
    clamp_to_content();

    double friction = std::fabs(m_velocity) * kinetic::friction_factor + kinetic::friction_base;
    if (!m_pressed_row && m_tracker.pressed())
        friction *= kinetic::pen_down_friction;
    double const bottom = double(height()) - m_scroll_border_max - m_target_height;
    if (m_velocity < 0) {
        m_velocity = std::min(0.0, m_velocity + friction * dt);
        double const over = bottom - m_scroll_position;
        if (m_velocity < 0 && last_realised() && over > 0)
            m_velocity = std::min(0.0, m_velocity + (over + 1.0) * kinetic::spring_factor * dt);
    }
    if (m_velocity > 0) {
        m_velocity = std::max(0.0, m_velocity - friction * dt);
        double const over = m_scroll_position - m_scroll_border_min;
        if (m_velocity > 0 && first_realised() && over > 0)
            m_velocity = std::max(0.0, m_velocity - (over + 1.0) * kinetic::spring_factor * dt);
    }
    if (m_tracker.pressed() || m_velocity != 0.0 || m_rows.empty())
        return;
    if (first_realised() && m_scroll_position >= m_scroll_border_min)
        approach(m_scroll_position, m_scroll_border_min, kinetic::return_speed * dt);
    else if (last_realised() && bottom - m_scroll_position >= 0)
        approach(m_scroll_position, bottom, kinetic::return_speed * dt);
}

void VListElement::release_pressed_row()
{
    ListRow* row = m_pressed_row;
    if (!row)
        return;
    m_pressed_row = nullptr;
    show_row_state(*row);
    PenEvent cancelled = m_pressed_event;
    cancelled.down = false;
    cancelled.cancelled = true;
    row->on_pointer(cancelled);
}

bool VListElement::on_pointer(PenEvent const& event)
{
    clear_highlight();
    mark_redraw();
    if (event.cancelled) {
        // The capture went elsewhere (a popup, the window host): nothing is chosen or flung.
        m_tracker.press(event);
        m_velocity = 0.0;
        release_pressed_row();
        return true;
    }
    m_tracker.press(event);
    RowHit const hit = row_at(Point(event.x, event.y));
    if (event.down) {
        release_pressed_row();
        if (m_velocity != 0.0 || !hit.row)
            return true;
        m_pressed_row = hit.row;
        m_pressed_event = PenEvent { hit.local.x, hit.local.y, event.time, 0, true, false };
        Watch const self = watch();
        bool const handled = hit.row->on_pointer(m_pressed_event);
        if (self.alive() && !handled && m_pressed_row == hit.row)
            show_row_state(*hit.row);
        return true;
    }
    if (!m_pressed_row) {
        fling();
        return true;
    }
    m_velocity = 0.0;
    if (hit.row != m_pressed_row)
        release_pressed_row();
    ListRow* row = m_pressed_row;
    if (!row)
        return true;
    if (!row->pointer_capture()) {
        int const index = row->row_index();
        release_pressed_row();
        if (m_adapter)
            m_adapter->row_chosen(*this, index);
        return true;
    }
    m_pressed_row = nullptr;
    show_row_state(*row);
    row->on_pointer(PenEvent { hit.local.x, hit.local.y, event.time, 0, false, false });
    return true;
}

void VListElement::fling()
{
    bool const over_top = first_realised() && m_scroll_position - m_scroll_border_min > 0;
    bool const over_bottom
        = last_realised() && (double(height()) - m_content_height - m_scroll_border_max) - m_scroll_position > 0;
    if (over_top || over_bottom)
        m_velocity = 0.0;
    else
        m_velocity = std::clamp(-m_tracker.velocity_y(), -kinetic::fling_limit, kinetic::fling_limit);
}

bool VListElement::on_pointer_move(PenEvent const& event)
{
    m_tracker.add_sample(event);
    if (!m_tracker.pressed() || height() == 0)
        return true;
    int const dy = m_tracker.last_displacement().y;
    double resistance = 1.0;
    double const h = height();
    if (dy > 0 && first_realised()) {
        double const over = m_scroll_position - m_scroll_border_min;
        if (over > 0)
            resistance = std::max(0.0, 1.0 - 2.0 * over / h);
    } else if (dy < 0 && last_realised()) {
        double const over = (h - m_content_height - m_scroll_border_max) - m_scroll_position;
        if (over > 0)
            resistance = std::max(0.0, 1.0 - 2.0 * over / h);
    }
    m_scroll_position += dy * resistance;
    clamp_to_content();
    m_pressed_event.time = event.time;
    if (m_pressed_row && m_tracker.dragging())
        release_pressed_row();
    clear_highlight();
    mark_redraw();
    return true;
}
