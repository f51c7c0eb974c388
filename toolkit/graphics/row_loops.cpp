#include <toolkit/graphics/row_loops.h>

#include <algorithm>
#include <cstdint>

namespace {

// Positions are widened so that rectangles far off the buffer cannot overflow.
using Wide = std::int64_t;

struct Clip {
    Wide left;
    Wide top;
    Wide right;
    Wide bottom;
};

Clip clip_to_buffer(PixelBuffer const& buffer, std::int32_t left, std::int32_t top, std::int32_t right,
    std::int32_t bottom)
{
    return { std::max<Wide>(left, 0), std::max<Wide>(top, 0), std::min<Wide>(right, buffer.width),
        std::min<Wide>(bottom, buffer.height) };
}

// One axis of a rectangle cut to [clip_start, clip_end): `cut` pixels were dropped at its front.
struct AxisRun {
    Wide start;
    Wide cut;
    Wide length;
};

AxisRun clip_axis(Wide start, Wide length, Wide clip_start, Wide clip_end)
{
    Wide cut = 0;
    if (start < clip_start) {
        cut = clip_start - start;
        length -= cut;
        start = clip_start;
    }
    return { start, cut, std::min(length, clip_end - start) };
}

// Whether runs of `width` pixels from `column` are whole rows with nothing between them, so that
// the runs of successive rows form one run.
bool rows_back_to_back(PixelBuffer const& buffer, Wide column, Wide width)
{
    return column == 0 && width == buffer.width && Wide(buffer.pitch) == width * Wide(sizeof(Pixel));
}

// Whether two runs of `count` pixels share any memory.
bool runs_overlap(Pixel const* a, Pixel const* b, Wide count)
{
    auto const a_at = reinterpret_cast<std::uintptr_t>(a);
    auto const b_at = reinterpret_cast<std::uintptr_t>(b);
    auto const bytes = std::uintptr_t(count) * sizeof(Pixel);
    return a_at < b_at + bytes && b_at < a_at + bytes;
}

} // namespace

void fill_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    std::int32_t clip_left, std::int32_t clip_top, std::int32_t clip_right, std::int32_t clip_bottom,
    FillOp const& op)
{
    if (w <= 0 || h <= 0)
        return;
    Clip clip = clip_to_buffer(destination, clip_left, clip_top, clip_right, clip_bottom);
    AxisRun columns = clip_axis(x, w, clip.left, clip.right);
    AxisRun rows = clip_axis(y, h, clip.top, clip.bottom);
    if (columns.length <= 0 || rows.length <= 0)
        return;
    // A fill sees nothing but the pixels of its run, so rows back to back are filled as one run.
    if (rows_back_to_back(destination, columns.start, columns.length)) {
        Pixel* first = pixel_row(destination, std::int32_t(rows.start));
        op.apply(first, first + columns.length * rows.length);
        return;
    }
    for (Wide row = rows.start; row < rows.start + rows.length; ++row) {
        Pixel* first = pixel_row(destination, std::int32_t(row)) + columns.start;
        op.apply(first, first + columns.length);
    }
}

void blit_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    PixelBuffer const& source, std::int32_t source_x, std::int32_t source_y, std::int32_t clip_left,
    std::int32_t clip_top, std::int32_t clip_right, std::int32_t clip_bottom, SpanOp const& op)
{
    if (w <= 0 || h <= 0)
        return;
    Clip clip = clip_to_buffer(destination, clip_left, clip_top, clip_right, clip_bottom);
    AxisRun columns = clip_axis(x, w, clip.left, clip.right);
    AxisRun rows = clip_axis(y, h, clip.top, clip.bottom);
    Wide from_x = std::max<Wide>(source_x, 0) + columns.cut;
    Wide from_y = std::max<Wide>(source_y, 0) + rows.cut;
    Wide width = std::min(columns.length, source.width - from_x);
    Wide height = std::min(rows.length, source.height - from_y);
    if (width <= 0 || height <= 0)
        return;
    // One run for the whole block when the operator ignores where its pixels come from and both
    // blocks are packed rows. Blocks that overlap (a buffer blitted onto itself) keep going row by
    // row from the top, whatever the pitch.
    if (!op.reads_source_position() && rows_back_to_back(destination, columns.start, width)
        && rows_back_to_back(source, from_x, width)) {
        Pixel* first = pixel_row(destination, std::int32_t(rows.start));
        Pixel const* from = pixel_row(source, std::int32_t(from_y));
        if (!runs_overlap(first, from, width * height)) {
            op.copy_span(first, first + width * height, from, std::int32_t(from_x), std::int32_t(from_y));
            return;
        }
    }
    // The whole picture in one call: the operator runs its rows without a call and a set-up each.
    op.copy_block(pixel_row(destination, std::int32_t(rows.start)) + columns.start, destination.pitch,
        pixel_row(source, std::int32_t(from_y)) + from_x, source.pitch, std::int32_t(width), std::int32_t(height),
        std::int32_t(from_x), std::int32_t(from_y));
}

void stretch_blit_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    PixelBuffer const& source, std::int32_t source_x, std::int32_t source_y, std::int32_t source_w,
    std::int32_t source_h, std::int32_t clip_left, std::int32_t clip_top, std::int32_t clip_right,
    std::int32_t clip_bottom, SpanOp const& op)
{
    if (w <= 0 || h <= 0 || source_x < 0 || source_y < 0 || source_w <= 0 || source_h <= 0)
        return;
    if (Wide(source_x) + source_w > source.width || Wide(source_y) + source_h > source.height)
        return;
    Wide step_x = Wide(source_w) * 1024 / w;
    Wide step_y = Wide(source_h) * 1024 / h;
    Clip clip = clip_to_buffer(destination, clip_left, clip_top, clip_right, clip_bottom);
    AxisRun columns = clip_axis(x, w, clip.left, clip.right);
    AxisRun rows = clip_axis(y, h, clip.top, clip.bottom);
    if (columns.length <= 0 || rows.length <= 0)
        return;
    // Every position read stays below (source end) × 1024, which fits 32 bits for any buffer
    // the kit makes.
    Wide position_x = Wide(source_x) * 1024 + columns.cut * step_x;
    Wide position_y = Wide(source_y) * 1024 + rows.cut * step_y;
    for (Wide i = 0; i < rows.length; ++i, position_y += step_y) {
        std::int32_t row = std::int32_t(position_y >> 10);
        Pixel* first = pixel_row(destination, std::int32_t(rows.start + i)) + columns.start;
        op.scaled_span(first, first + columns.length, pixel_row(source, row), std::int32_t(position_x),
            std::int32_t(step_x), row);
    }
}
