// The frame-time overlay's label: the average time between the paints it saw and the pixels of all
// live render surfaces, coloured from green (fast) through yellow to red (60 ms a frame).
#pragma once

#include <toolkit/graphics/colour.h>

#include <cstdint>
#include <deque>
#include <string>

struct FrameTimeLabel {
    std::u16string text;
    Colour colour;
};

// `times` are paint tick counts, oldest first, at least two. "16.6 ms 120 Kp" (the average's
// tenths truncated, the surface pixels in thousands truncated); bracketed "[16.6 ms]" when `idle`
// (the paint had nothing dirty).
FrameTimeLabel frame_time_label(std::deque<std::uint32_t> const& times, bool idle, std::int64_t surface_pixels);
