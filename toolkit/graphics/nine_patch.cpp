#include <toolkit/graphics/nine_patch.h>

#include <toolkit/graphics/render_surface.h>

#include <algorithm>
#include <limits>

namespace {

using Wide = std::int64_t;

std::int32_t clamp_to(Wide value, Wide low, Wide high) { return std::int32_t(std::clamp(value, low, high)); }

int fit_zoom(int zoom_shift) { return std::clamp(zoom_shift, 0, max_zoom_shift); }

Point fit_point(Point point, Point low, Point high)
{
    return { clamp_to(point.x, low.x, high.x), clamp_to(point.y, low.y, high.y) };
}

// Takes up to `amount` off `count`; returns what is left of the amount.
Wide take_from(std::int32_t& count, Wide amount)
{
    Wide taken = std::min<Wide>(count, amount);
    count -= std::int32_t(taken);
    return amount - taken;
}

} // namespace

NinePatchPoints fit_nine_patch_points(NinePatchPoints points, Size source_size, int zoom_shift)
{
    int zoom = fit_zoom(zoom_shift);
    Wide limit = std::numeric_limits<std::int32_t>::max();
    Point size { clamp_to(Wide(std::max(source_size.x, 0)) << zoom, 0, limit),
        clamp_to(Wide(std::max(source_size.y, 0)) << zoom, 0, limit) };
    NinePatchPoints fitted;
    fitted.source_origin = fit_point(points.source_origin, { 0, 0 }, size);
    fitted.border_start = fit_point(points.border_start, fitted.source_origin, size);
    fitted.border_end = fit_point(points.border_end, fitted.border_start, size);
    fitted.source_end = fit_point(points.source_end, fitted.border_end, size);
    return fitted;
}

NinePatchAxis nine_patch_axis(std::int32_t position, std::int32_t size, std::int32_t origin, std::int32_t border_start,
    std::int32_t border_end, std::int32_t source_end, std::int32_t clip_start, std::int32_t clip_end)
{
    NinePatchAxis axis;
    axis.destination_start = position;
    axis.first_start = origin;
    if (size <= 0)
        return axis;
    axis.length = size;
    std::int32_t first_border = border_start - origin;
    std::int32_t last_border = source_end - border_end;
    std::int32_t tile = border_end - border_start;

    if (Wide(size) > Wide(first_border) + last_border) {
        axis.first_count = first_border;
        axis.last_start = border_end;
        axis.last_count = last_border;
    } else {
        // The borders share the size and leave one pixel to the middle.
        axis.first_count = std::min(first_border, size / 2);
        axis.last_count = (size - 1) / 2 + (size / 2 - axis.first_count);
        if (axis.last_count > last_border) {
            axis.first_count += axis.last_count - last_border;
            axis.last_count = last_border;
        }
        axis.last_start = source_end - axis.last_count;
    }
    axis.middle_count = size - axis.first_count - axis.last_count;

    if (position < clip_start) {
        Wide cut = Wide(clip_start) - position;
        axis.destination_start = clip_start;
        axis.length = std::int32_t(std::max<Wide>(size - cut, 0));
        if (cut < axis.first_count) {
            axis.first_count -= std::int32_t(cut);
            axis.first_start = origin + std::int32_t(cut);
        } else {
            Wide into_middle = cut - axis.first_count;
            axis.first_count = 0;
            if (into_middle < axis.middle_count) {
                axis.middle_count -= std::int32_t(into_middle);
                axis.phase = tile > 0 ? std::int32_t(into_middle % tile) : 0;
            } else {
                Wide into_last = into_middle - axis.middle_count;
                axis.middle_count = 0;
                if (into_last < axis.last_count) {
                    axis.last_start += std::int32_t(into_last);
                    axis.last_count -= std::int32_t(into_last);
                } else {
                    axis.last_count = 0;
                    axis.length = 0;
                }
            }
        }
    }

    Wide end = Wide(axis.destination_start) + axis.length;
    if (end > clip_end) {
        Wide excess = end - clip_end;
        axis.length = std::int32_t(std::max<Wide>(Wide(clip_end) - axis.destination_start, 0));
        excess = take_from(axis.last_count, excess);
        excess = take_from(axis.middle_count, excess);
        take_from(axis.first_count, excess);
    }
    return axis;
}

void draw_nine_patch(PixelBuffer const& source, RenderSurface& surface, Point position, Size size,
    NinePatchPoints const& points, int zoom_shift, SpanOp const& op)
{
    PixelBuffer* target = surface.target();
    if (!target || !source.pixels)
        return;
    // The clip is held to the buffer: a view may carry any clip it was given.
    Point clip_origin = point_max(surface.clip_origin(), { 0, 0 });
    Point clip_end = point_min(surface.clip_end(), { target->width, target->height });
    Wide start_x = std::max<Wide>(clip_origin.x, position.x);
    Wide start_y = std::max<Wide>(clip_origin.y, position.y);
    Wide end_x = std::min<Wide>(clip_end.x, Wide(position.x) + size.x);
    Wide end_y = std::min<Wide>(clip_end.y, Wide(position.y) + size.y);
    if (start_x >= end_x || start_y >= end_y)
        return;

    int zoom = fit_zoom(zoom_shift);
    NinePatchPoints fitted = fit_nine_patch_points(points, { source.width, source.height }, zoom);
    NinePatchAxis x_axis = nine_patch_axis(position.x, size.x, fitted.source_origin.x, fitted.border_start.x,
        fitted.border_end.x, fitted.source_end.x, std::int32_t(start_x), std::int32_t(end_x));
    NinePatchAxis y_axis = nine_patch_axis(position.y, size.y, fitted.source_origin.y, fitted.border_start.y,
        fitted.border_end.y, fitted.source_end.y, std::int32_t(start_y), std::int32_t(end_y));
    draw_nine_patch_rows(*target, source, x_axis, y_axis, fitted.border_start, fitted.border_end, zoom, op);
}

void draw_nine_patch_rows(PixelBuffer& destination, PixelBuffer const& source, NinePatchAxis const& x_axis,
    NinePatchAxis const& y_axis, Point border_start, Point border_end, int zoom_shift, SpanOp const& op)
{
    bool x_tiles = border_end.x > border_start.x;
    auto draw_row = [&](std::int32_t row, std::int32_t position) {
        std::int32_t source_row = position >> zoom_shift;
        Pixel const* from = pixel_row(source, source_row);
        Pixel* to = pixel_row(destination, row) + x_axis.destination_start;
        op.shifted_span(to, from, x_axis.first_start, x_axis.first_count, zoom_shift, source_row);
        to += x_axis.first_count;
        if (x_tiles) {
            op.tiled_span(to, from, border_start.x + x_axis.phase, x_axis.middle_count, zoom_shift, border_start.x,
                border_end.x, source_row);
        }
        to += x_axis.middle_count;
        op.shifted_span(to, from, x_axis.last_start, x_axis.last_count, zoom_shift, source_row);
    };

    std::int32_t row = y_axis.destination_start;
    for (std::int32_t i = 0; i < y_axis.first_count; ++i)
        draw_row(row++, y_axis.first_start + i);
    if (border_end.y > border_start.y) {
        std::int32_t position = border_start.y + y_axis.phase;
        for (std::int32_t i = 0; i < y_axis.middle_count; ++i) {
            draw_row(row++, position);
            if (++position >= border_end.y)
                position = border_start.y;
        }
    } else {
        row += y_axis.middle_count;
    }
    for (std::int32_t i = 0; i < y_axis.last_count; ++i)
        draw_row(row++, y_axis.last_start + i);
}
