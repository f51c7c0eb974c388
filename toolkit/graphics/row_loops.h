// The three row loops every copy and fill ends in. They decide which runs of pixels an operator
// gets; clips are (left, top) inclusive to (right, bottom) exclusive and are held to the
// destination buffer. Out-of-range rectangles are clipped away silently.
#pragma once

#include <toolkit/graphics/span_op.h>

// The operator's apply on every row of the rectangle (x, y, w, h).
void fill_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    std::int32_t clip_left, std::int32_t clip_top, std::int32_t clip_right, std::int32_t clip_bottom,
    FillOp const& op);

// Copies w × h source pixels from (source_x, source_y) to (x, y) through the operator's copy_span.
// A negative source position is raised to 0 without moving the destination.
void blit_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    PixelBuffer const& source, std::int32_t source_x, std::int32_t source_y, std::int32_t clip_left,
    std::int32_t clip_top, std::int32_t clip_right, std::int32_t clip_bottom, SpanOp const& op);

// Scales the source rectangle to the destination rectangle (nearest pixel, 10-bit fixed point)
// through the operator's scaled_span. Nothing is drawn unless the source rectangle lies inside
// the source and has pixels.
void stretch_blit_rect(PixelBuffer& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    PixelBuffer const& source, std::int32_t source_x, std::int32_t source_y, std::int32_t source_w,
    std::int32_t source_h, std::int32_t clip_left, std::int32_t clip_top, std::int32_t clip_right,
    std::int32_t clip_bottom, SpanOp const& op);
