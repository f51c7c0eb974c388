// The vector forms of the operators' pixel rules, one table for each instruction set. A kernel
// gives exactly the pixels its rule gives and reads and writes only the `count` pixels it is
// handed; the destination and source runs either are the same run or do not overlap.
#pragma once

#include <toolkit/graphics/pixel.h>

#include <array>
#include <cstddef>

// The rules that look at nothing but the two pixels; copy is the plain copy's, which uses only
// the exact doubling of its stretch.
enum class PixelRule { key_copy, quarter, half, three_quarter, opaque_bit, marking, copy };
constexpr std::size_t pixel_rule_count = 7;

constexpr std::size_t fade_step_count = 17;

// Source runs: one source pixel for each destination pixel, or each source pixel for two (the
// exact doubling of a stretch, destination[i] taking source[i / 2]).
enum class Fetch { one_for_one, doubled };

using CombineKernel = void (*)(Pixel* destination, Pixel const* source, std::size_t count);
using MaskedKernel = void (*)(Pixel* destination, Pixel const* source, Pixel const* mask, std::size_t count);
// The same over a block of `rows` runs of `width` pixels; each run's rows lie their pitch (in
// bytes) apart. The blocks do not overlap.
using CombineBlockKernel = void (*)(Pixel* destination, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, std::size_t width, std::size_t rows);
using MaskedBlockKernel = void (*)(Pixel* destination, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, Pixel const* mask, std::ptrdiff_t mask_pitch, std::size_t width, std::size_t rows);

struct SpanKernels {
    // destination[i] = rule(destination[i], its source pixel), by rule.
    std::array<CombineKernel, pixel_rule_count> combine;
    std::array<CombineKernel, pixel_rule_count> combine_doubled;
    // The masked blend of the source pixel over destination[i] by its mask pixel & 0x1F; the mask
    // run lies beside the source run.
    MaskedKernel masked_blend;
    MaskedKernel masked_blend_doubled;
    // Whole blocks one for one: the constants of a rule are set up once for all the rows.
    std::array<CombineBlockKernel, pixel_rule_count> combine_block;
    MaskedBlockKernel masked_blend_block;
    void (*solid_fill)(Pixel* destination, std::size_t count, Pixel colour);
    // The level functions of the fade, by index.
    std::array<void (*)(Pixel* destination, std::size_t count), fade_step_count> fade;

    CombineKernel combine_by(PixelRule rule, Fetch fetch) const
    {
        return (fetch == Fetch::doubled ? combine_doubled : combine)[std::size_t(rule)];
    }
};

SpanKernels const& sse2_span_kernels();
SpanKernels const& avx2_span_kernels();

// The table of the current path; none on the plain path, and none until start-up has chosen the
// path (which is correct too: the plain rules are the reference). Read it through
// active_span_kernels; set_pixel_path changes it.
extern SpanKernels const* current_span_kernels;

inline SpanKernels const* active_span_kernels() { return current_span_kernels; }
