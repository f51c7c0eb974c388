// Nine-patch drawing: a picture region with a fixed border on each side and a middle tile that
// repeats to fill any size, each source pixel optionally drawn 2^zoom_shift times on each axis.
// On each axis the first border is [origin, border start), the tile [border start, border end)
// and the last border [border end, source end), all in zoomed units (source pixel × 2^shift).
#pragma once

#include <toolkit/graphics/point.h>
#include <toolkit/graphics/span_op.h>

class RenderSurface;

// The four points of a picture region.
struct NinePatchPoints {
    Point source_origin;
    Point border_start;
    Point border_end;
    Point source_end;
};

// Holds each point between the one before it and the source's size at the zoom, so that
// origin <= border start <= border end <= source end <= size << zoom on both axes. Points that
// already fit are kept as they are.
NinePatchPoints fit_nine_patch_points(NinePatchPoints points, Size source_size, int zoom_shift);

// The largest zoom shift drawing accepts; larger shifts are held to it.
constexpr int max_zoom_shift = 15;

// One axis laid out for a destination run clipped to [clip_start, clip_end).
struct NinePatchAxis {
    std::int32_t destination_start = 0;
    std::int32_t length = 0;
    std::int32_t first_start = 0;
    std::int32_t first_count = 0;
    std::int32_t last_start = 0;
    std::int32_t last_count = 0;
    std::int32_t middle_count = 0;
    // Where the clipped middle enters its tile, 0 .. tile - 1.
    std::int32_t phase = 0;
};

// Borders keep their size while they fit; when the size is smaller the borders share it and one
// pixel of the middle remains. first_count + middle_count + last_count == length.
NinePatchAxis nine_patch_axis(std::int32_t position, std::int32_t size, std::int32_t origin, std::int32_t border_start,
    std::int32_t border_end, std::int32_t source_end, std::int32_t clip_start, std::int32_t clip_end);

// Draws the region of the source buffer into (position, size) of the surface, clipped by the
// surface's clip. A middle whose tile is empty is left undrawn.
void draw_nine_patch(PixelBuffer const& source, RenderSurface& surface, Point position, Size size,
    NinePatchPoints const& points, int zoom_shift, SpanOp const& op);

// The rows of a laid-out nine-patch, three operator calls per row.
void draw_nine_patch_rows(PixelBuffer& destination, PixelBuffer const& source, NinePatchAxis const& x_axis,
    NinePatchAxis const& y_axis, Point border_start, Point border_end, int zoom_shift, SpanOp const& op);
