// VelocityTracker: the kinetic list's recorder of recent pen samples. It tells a tap from a drag
// (the pen moved the drag threshold away from the press point on either axis) and measures the
// release velocity over the last 250 ms of samples.
#pragma once

#include <toolkit/graphics/point.h>
#include <toolkit/shell/input_events.h>

#include <deque>

class VelocityTracker {
public:
    // The dpi class of the device's screen.
    VelocityTracker();
    explicit VelocityTracker(int scale_shift);

    // Every pen down and up of the list. Down starts a press (its only sample); up is a sample.
    // A cancelled up ends the press and adds nothing.
    void press(PenEvent const& event);
    // A pen move (and the pen-up): ignored until the drag starts, then kept, the velocity measured
    // over the samples of the last 250 ms.
    void add_sample(PenEvent const& event);
    // Grows the hold time while the pen rests without a drag.
    void add_hold_time(double dt);
    // The newest sample minus the one before it; (0, 0) with fewer than two.
    Point last_displacement() const;
    void clear();

    // Against the pen's motion, pixels per second.
    double velocity_x() const { return m_velocity_x; }
    double velocity_y() const { return m_velocity_y; }
    int scale_shift() const { return m_scale_shift; }
    int threshold() const { return kinetic_threshold(); }
    // -1.0 before the first press and once a drag started; else the time the pen rested.
    double hold_time() const { return m_hold_time; }
    bool dragging() const { return m_hold_time < 0.0; }
    PenEvent const& press_event() const { return m_press_event; }
    std::deque<PenEvent> const& samples() const { return m_samples; }
    bool pressed() const { return m_pressed; }

private:
    int kinetic_threshold() const;

    double m_velocity_x { 0.0 };
    double m_velocity_y { 0.0 };
    int m_scale_shift { 0 };
    double m_hold_time { -1.0 };
    PenEvent m_press_event;
    std::deque<PenEvent> m_samples;
    bool m_pressed { false };
};
