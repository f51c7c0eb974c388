/*
 * Turns pen events into a tap-or-drag decision and a release velocity, and steps a value toward a
 * target. A press restarts the samples and sets the hold time to 0; moves near the press point are
 * dropped until one axis reaches the threshold, which sets the hold time to -1. That field is thus
 * both clock and drag flag: from then on samples are kept and the velocity is recomputed from the
 * oldest one left.
 */
#include <toolkit/controls/velocity_tracker.h>

#include <toolkit/controls/kinetic_motion.h>
#include <toolkit/shell/screen_metrics.h>

#include <cstdint>
#include <cstdlib>

bool approach(double& value, double target, double step)
{
    bool arrived;
    if (value < target) {
        value += step;
        arrived = value > target;
    } else {
        value -= step;
        arrived = value < target;
    }
    // Landing exactly on the target is not yet arrival: from 8 by 2 to 10 gives false, and the
    // next call oversteps to 8, snaps back to 10 and gives true.
    if (arrived)
        value = target;
    return arrived;
}

VelocityTracker::VelocityTracker()
    : VelocityTracker(get_screen_metrics().dpi_class)
{
}

VelocityTracker::VelocityTracker(int scale_shift)
    : m_scale_shift(scale_shift)
{
}

int VelocityTracker::kinetic_threshold() const { return kinetic::drag_threshold << m_scale_shift; }

void VelocityTracker::press(PenEvent const& event)
{
    if (event.down) {
        m_press_event = event;
        m_hold_time = 0.0;
        m_velocity_x = 0.0;
        m_velocity_y = 0.0;
        m_samples.assign(1, event);
    } else if (!event.cancelled) {
        add_sample(event);
    }
    m_pressed = event.down;
}

void VelocityTracker::add_sample(PenEvent const& event)
{
    std::int64_t const dx = std::llabs(std::int64_t(event.x) - m_press_event.x);
    std::int64_t const dy = std::llabs(std::int64_t(event.y) - m_press_event.y);
    // The flag is tested first so that, once a drag has begun, points back near the press still
    // count.
    if (m_hold_time != -1.0 && dx < kinetic_threshold() && dy < kinetic_threshold())
        return;
    m_hold_time = -1.0;
    m_samples.push_back(event);
    if (m_samples.size() > kinetic::max_samples)
        m_samples.pop_front();
    // The tick count wraps: its difference is taken as unsigned 32-bit.
    auto age_of = [&event](PenEvent const& oldest) {
        return std::uint32_t(std::uint32_t(event.time) - std::uint32_t(oldest.time));
    };
    std::uint32_t age = age_of(m_samples.front());
    while (age > kinetic::sample_window_ms) {
        m_samples.pop_front();
        age = m_samples.empty() ? 0 : age_of(m_samples.front());
    }
    if (age < kinetic::shortest_span_ms || m_samples.empty()) {
        m_velocity_x = 0.0;
        m_velocity_y = 0.0;
        return;
    }
    PenEvent const& oldest = m_samples.front();
    // Multiplying before the integer division keeps precision: x going from 100 to 40 in 50 ms
    // gives 60 * 1000 / 50 = 1200.
    m_velocity_x = double((std::int64_t(oldest.x) - event.x) * 1000 / std::int64_t(age));
    m_velocity_y = double((std::int64_t(oldest.y) - event.y) * 1000 / std::int64_t(age));
}

void VelocityTracker::add_hold_time(double dt)
{
    if (m_pressed && m_hold_time >= 0.0)
        m_hold_time += dt;
}

Point VelocityTracker::last_displacement() const
{
    if (m_samples.size() < 2)
        return {};
    PenEvent const& newest = m_samples.back();
    PenEvent const& before = m_samples[m_samples.size() - 2];
    return { newest.x - before.x, newest.y - before.y };
}

// The hold time stays as it is, so dragging() keeps answering for the last press.
void VelocityTracker::clear()
{
    m_samples.clear();
    m_velocity_x = 0.0;
    m_velocity_y = 0.0;
    m_pressed = false;
}
