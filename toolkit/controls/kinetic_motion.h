// The constants of the kinetic list's motion (pixels and seconds), and the stepping function of
// its row and return animations.
#pragma once

namespace kinetic {

// Growth and shrink speed of row heights.
constexpr double row_speed = 200.0;
// Friction = |velocity| x factor + base, x the multiplier while the pen rests off any row.
constexpr double friction_factor = 2.0;
constexpr double friction_base = 9.0;
constexpr double pen_down_friction = 5.0;
// Pull back per pixel of overshoot.
constexpr double spring_factor = 50.0;
// Settling back to an end at rest.
constexpr double return_speed = 400.0;
// The largest fling speed either way.
constexpr double fling_limit = 2000.0;
// The distance from the press point that starts a drag, shifted by the dpi class.
constexpr int drag_threshold = 10;
// Samples kept for the release velocity.
constexpr unsigned sample_window_ms = 250;
constexpr unsigned max_samples = 25;
// Below this span the velocity is 0.
constexpr unsigned shortest_span_ms = 50;

// The highlight bar: each Up or Down press adds the key speed, a release holds the speed to it;
// gliding onto a row it never slows below the least speed, and snaps within the snap distance.
constexpr double highlight_key_speed = 200.0;
constexpr double highlight_least_speed = 50.0;
constexpr double highlight_snap = 1.0;

} // namespace kinetic

// Steps value toward target by step. True on arrival, with value = target; landing exactly on the
// target is not arrival yet (it arrives on the next call).
bool approach(double& value, double target, double step);
