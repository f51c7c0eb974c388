// Which instruction set the span and fill operators run on. The widest one the processor has is
// chosen at start; every path gives the same pixels as the plain one-pixel rules.
#pragma once

enum class PixelPath { plain, sse2, avx2 };

bool pixel_path_supported(PixelPath path);
PixelPath pixel_path();
// Switches every operator to the path; false, and nothing changes, when the processor lacks it.
// Tests use it to hold each path against the plain rules.
bool set_pixel_path(PixelPath path);
