#include <toolkit/graphics/transition_kinds.h>

#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/span_ops.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.14159265358979323846;

std::int32_t truncated(double value)
{
    // Held to the 32-bit range first: a conversion of a value outside it is undefined.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (!(value < 2147483647.0))
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

} // namespace

// Scale and pop.

ScaleTransition::ScaleTransition() : ScaleTransition(1.0) { }

ScaleTransition::ScaleTransition(double speed) : ScreenTransition(speed) { }

std::unique_ptr<ScreenTransition> ScaleTransition::clone() const { return std::make_unique<ScaleTransition>(); }

double ScaleTransition::scale_at(double p) const { return p * p; }

void ScaleTransition::draw(RenderSurface& destination, Point position)
{
    m_first.blit(destination, position, CopySpanOp());
    Size const full = m_second.size();
    double const s = scale_at(progress());
    Size const scaled { truncated(full.x * s), truncated(full.y * s) };
    Point const offset { truncated((full.x - double(scaled.x)) * 0.5), truncated((full.y - double(scaled.y)) * 0.5) };
    m_second.stretch_blit(destination, saturating_add(position, offset), scaled, *m_draw_op);
}

PopTransition::PopTransition() : ScaleTransition(0.5) { }

std::unique_ptr<ScreenTransition> PopTransition::clone() const { return std::make_unique<PopTransition>(); }

double PopTransition::scale_at(double p) const
{
    double const angle = 1.5 * pi * p;
    return 1.0 - std::cos(angle) / (1.0 + angle);
}

// Slide.

SlideTransition::SlideTransition(Side side)
    : ScreenTransition(1.0)
    , m_side(side)
{
}

std::unique_ptr<ScreenTransition> SlideTransition::clone() const { return std::make_unique<SlideTransition>(m_side); }

void SlideTransition::draw(RenderSurface& destination, Point position)
{
    Size const box = m_second.size();
    double const rest = 1.0 - progress();
    Point second_offset;
    Point first_offset;
    switch (m_side) {
    case Right:
        second_offset.x = truncated(rest * box.x);
        first_offset.x = second_offset.x - box.x;
        break;
    case Bottom:
        second_offset.y = truncated(rest * box.y);
        first_offset.y = second_offset.y - box.y;
        break;
    case Left:
        second_offset.x = truncated(rest * -double(box.x));
        first_offset.x = second_offset.x + box.x;
        break;
    case Top:
        second_offset.y = truncated(rest * -double(box.y));
        first_offset.y = second_offset.y + box.y;
        break;
    }
    ClipScope clip(destination, position, box);
    m_first.blit(destination, saturating_add(position, first_offset), CopySpanOp());
    m_second.blit(destination, saturating_add(position, second_offset), *m_draw_op);
}

// Flip.

FlipTransition::FlipTransition() : ScreenTransition(0.5) { }

std::unique_ptr<ScreenTransition> FlipTransition::clone() const { return std::make_unique<FlipTransition>(); }

FlipTransition::Geometry FlipTransition::geometry_of(Size size, std::int32_t half_width, std::int32_t half_height)
{
    double const unit = half_height;
    double const centre_y = (size.y / 2 - half_height) / unit;
    Geometry geometry;
    geometry.left_centre = { -half_width / unit, centre_y, 2.0 };
    geometry.right_centre = { (size.x - half_width) / unit, centre_y, 2.0 };
    geometry.half_height = size.y * 0.5 / unit;
    return geometry;
}

void FlipTransition::start(RenderSurface* first, int direction, RenderSurface* second)
{
    ScreenTransition::start(first, direction, second);
    Size const size = m_second.size();
    m_width = size.x;
    m_height = size.y;
    std::int32_t const half_width = truncated(m_width / 2.0);
    std::int32_t const half_height = truncated(m_height / 2.0);
    // 3-D units are half the picture's height in pixels: a picture under 2 pixels tall has none.
    m_has_geometry = half_height > 0;
    if (!m_has_geometry)
        return;
    m_first_geometry = geometry_of(m_first.size(), half_width, half_height);
    m_second_geometry = geometry_of(size, half_width, half_height);
}

void FlipTransition::draw(RenderSurface& destination, Point position)
{
    if (!m_has_geometry || !destination.target())
        return;
    double const p = progress();
    auto blend = [p](Vector a, Vector b) {
        return Vector { a.x * (1 - p) + b.x * p, a.y * (1 - p) + b.y * p, a.z * (1 - p) + b.z * p };
    };
    Vector const left = blend(m_first_geometry.left_centre, m_second_geometry.left_centre);
    Vector const right = blend(m_first_geometry.right_centre, m_second_geometry.right_centre);
    double const h = m_first_geometry.half_height * (1 - p) + m_second_geometry.half_height * p;
    double const angle = pi * p;
    Vector const up { 0.0, h * std::cos(angle), h * std::sin(angle) };
    Vector const a { left.x + up.x, left.y + up.y, left.z + up.z };
    Vector const b { left.x - up.x, left.y - up.y, left.z - up.z };
    Vector const a2 { right.x + up.x, right.y + up.y, right.z + up.z };
    Vector const b2 { right.x - up.x, right.y - up.y, right.z - up.z };

    double const width = m_width;
    double const height = m_height;
    auto screen_x = [&](Vector v) { return height * v.x / v.z + width * 0.5; };
    auto screen_y = [&](Vector v) { return height * v.y / v.z + height * 0.5; };

    // The corner values the walk runs between: left x, right x, and the perspective terms.
    struct Corner {
        double y, left_x, right_x, n, w;
    };
    Corner const at_a { screen_y(a), screen_x(a), screen_x(a2), 1.0 / a.z, 1.0 / a.z };
    Corner const at_b { screen_y(b), screen_x(b), screen_x(b2), 0.0, 1.0 / b.z };
    m_showed_second = at_a.y < at_b.y;
    Corner const start = m_showed_second ? at_a : at_b;
    Corner const end = m_showed_second ? at_b : at_a;
    RenderSurface const& shown = m_showed_second ? m_second : m_first;
    if (shown.has_no_pixels() || !(end.y > start.y))
        return;
    // The second picture goes through the drawing operator (its key colour stays out); the
    // first is the backdrop and is copied.
    CopySpanOp const copy;
    SpanOp const& op = m_showed_second ? *m_draw_op : static_cast<SpanOp const&>(copy);
    PixelBuffer const& source = *shown.target();
    PixelBuffer& target = *destination.target();

    double const rows = end.y - start.y;
    double const left_step = (end.left_x - start.left_x) / rows;
    double const right_step = (end.right_x - start.right_x) / rows;
    double const n_step = (end.n - start.n) / rows;
    double const w_step = (end.w - start.w) / rows;
    double left_x = start.left_x;
    double right_x = start.right_x;
    double n = start.n;
    double w = start.w;

    // Rows and columns of the box that lie inside the destination's clip.
    Point const clip_origin = destination.clip_origin();
    Point const clip_end = destination.clip_end();
    std::int64_t const first_row = std::max<std::int64_t>(0, std::int64_t(clip_origin.y) - position.y);
    std::int64_t const last_row = std::min<std::int64_t>(m_height, std::int64_t(clip_end.y) - position.y);
    std::int64_t const first_column = std::max<std::int64_t>(0, std::int64_t(clip_origin.x) - position.x);
    std::int64_t const last_column = std::min<std::int64_t>(m_width, std::int64_t(clip_end.x) - position.x);

    for (double y = start.y; y < end.y; y += 1.0) {
        double v = w != 0.0 ? n / w : 0.0;
        if (m_showed_second)
            v = 1.0 - v;
        std::int64_t const row = truncated(y);
        double const span = right_x - left_x;
        if (row >= first_row && row < last_row && span > 0.0) {
            double const du = 1.0 / span;
            std::int64_t x0 = truncated(left_x);
            std::int64_t x1 = std::min<std::int64_t>(truncated(right_x), last_column);
            double u = 0.0;
            if (x0 < first_column) {
                u = double(first_column - x0) * du;
                x0 = first_column;
            }
            if (x0 < x1) {
                std::int32_t const source_row = std::clamp(truncated(source.height * v), 0, source.height - 1);
                std::int32_t const u_fixed = truncated(source.width * u * 1024.0);
                std::int32_t const step = truncated(source.width * du * 1024.0);
                // Never past the source row's end, whatever the rounding.
                std::int64_t const end_fixed = std::int64_t(source.width) << 10;
                if (u_fixed < 0 || u_fixed >= end_fixed)
                    x1 = x0;
                else if (step > 0)
                    x1 = std::min(x1, x0 + (end_fixed - 1 - u_fixed) / step + 1);
                if (x0 < x1) {
                    Pixel* out = pixel_row(target, std::int32_t(position.y + row)) + (position.x + x0);
                    op.scaled_span(out, out + (x1 - x0), pixel_row(source, source_row), u_fixed, step, source_row);
                }
            }
        }
        left_x += left_step;
        right_x += right_step;
        n += n_step;
        w += w_step;
    }
}
