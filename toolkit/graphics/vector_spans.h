// The span forms of the operators' rules through the vector kernels of the current path. Each
// function gives false, having done nothing, on the plain path or where the runs overlap in a
// way that the one-pixel loop would see (a source that the loop overwrites before reading it);
// the operator then applies its rule pixel by pixel, which stays the reference.
#pragma once

#include <toolkit/graphics/span_kernels.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

// Whether the one-pixel loop, writing [first, first + count) from the front, would overwrite a
// pixel of `input` before reading it.
inline bool written_before_read(Pixel const* first, Pixel const* input, std::ptrdiff_t count)
{
    auto const out = reinterpret_cast<std::uintptr_t>(first);
    auto const in = reinterpret_cast<std::uintptr_t>(input);
    return in < out && out < in + std::uintptr_t(count) * sizeof(Pixel);
}

// Whether the byte ranges of two blocks (first pixel, pitch, width, rows) share any memory.
inline bool blocks_overlap(Pixel const* a, std::ptrdiff_t a_pitch, Pixel const* b, std::ptrdiff_t b_pitch,
    std::int32_t width, std::int32_t rows)
{
    auto const span = [width, rows](Pixel const* first, std::ptrdiff_t pitch) {
        auto const start = reinterpret_cast<std::uintptr_t>(first);
        auto const last_row = start + std::uintptr_t(pitch * (rows - 1));
        return std::pair { std::min(start, last_row), std::max(start, last_row) + std::uintptr_t(width) * sizeof(Pixel) };
    };
    auto const [a_low, a_high] = span(a, a_pitch);
    auto const [b_low, b_high] = span(b, b_pitch);
    return a_low < b_high && b_low < a_high;
}

// Inline: every row of a blit comes through here.
inline bool vector_copy_span(PixelRule rule, Pixel* first, Pixel* last, Pixel const* source)
{
    SpanKernels const* kernels = active_span_kernels();
    if (!kernels || written_before_read(first, source, last - first))
        return false;
    kernels->combine[std::size_t(rule)](first, source, std::size_t(last - first));
    return true;
}

// A block of `rows` runs of `width` pixels (rows their pitch in bytes apart) in one kernel call;
// false on the plain path or when the two blocks share memory (row by row is then the reference).
inline bool vector_copy_block(PixelRule rule, Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, std::int32_t width, std::int32_t rows)
{
    SpanKernels const* kernels = active_span_kernels();
    if (!kernels || blocks_overlap(first, destination_pitch, source, source_pitch, width, rows))
        return false;
    kernels->combine_block[std::size_t(rule)](
        first, destination_pitch, source, source_pitch, std::size_t(width), std::size_t(rows));
    return true;
}

bool vector_scaled_span(
    PixelRule rule, Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step);
bool vector_shifted_span(PixelRule rule, Pixel* destination, Pixel const* source_row, std::int32_t start,
    std::int32_t count, std::int32_t shift);
bool vector_tiled_span(PixelRule rule, Pixel* destination, Pixel const* source_row, std::int32_t start,
    std::int32_t count, std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end);

// The masked blend, the mask run beside the source run.
bool vector_masked_span(Pixel* first, Pixel* last, Pixel const* source, Pixel const* mask);
// The same over a block, the mask block beside the source block.
bool vector_masked_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, Pixel const* mask, std::ptrdiff_t mask_pitch, std::int32_t width, std::int32_t rows);
// The stretch of a masked blend: the mask is read at the source column; columns outside
// [0, mask_width) leave the destination.
bool vector_masked_scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
    std::int32_t step, Pixel const* mask_row, std::int32_t mask_width);

// destination[i] = source[i / 2] for i in [0, count): the plain copy's exact doubling.
bool vector_doubled_span(Pixel* destination, Pixel const* source, std::size_t count);
