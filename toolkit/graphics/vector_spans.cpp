#include <toolkit/graphics/vector_spans.h>

#include <algorithm>
#include <cstdint>

namespace {

// Stretched source pixels are fetched this many at a time into a buffer on the stack, and the
// kernel combines them from there.
constexpr std::ptrdiff_t fetch_chunk = 256;

// Shifted runs become stretches while their positions, shifted up to 10 bits, fit 31 bits.
constexpr std::int64_t position_limit = std::int64_t(1) << 20;

bool shares_memory(Pixel const* a, std::ptrdiff_t a_count, Pixel const* b, std::ptrdiff_t b_count)
{
    auto const a_at = reinterpret_cast<std::uintptr_t>(a);
    auto const b_at = reinterpret_cast<std::uintptr_t>(b);
    return a_at < b_at + std::uintptr_t(b_count) * sizeof(Pixel) && b_at < a_at + std::uintptr_t(a_count) * sizeof(Pixel);
}

// Whether the run [first, first + count) shares memory with the source pixels a stretch reads.
bool stretch_reads_destination(
    Pixel const* first, std::ptrdiff_t count, Pixel const* source_row, std::int32_t position, std::int32_t step)
{
    std::int64_t const low = std::int64_t(position) >> 10;
    std::int64_t const high = (std::int64_t(position) + std::int64_t(count - 1) * step) >> 10;
    return shares_memory(first, count, source_row + std::min(low, high), std::ptrdiff_t(std::max(low, high) - std::min(low, high) + 1));
}

// into[i] = source_row[(position + i × step) >> 10] for i in [0, count).
void fetch_scaled(Pixel* into, Pixel const* source_row, std::int32_t position, std::int32_t step, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i, position += step)
        into[i] = source_row[position >> 10];
}

} // namespace

bool vector_scaled_span(
    PixelRule rule, Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step)
{
    SpanKernels const* kernels = active_span_kernels();
    std::ptrdiff_t count = last - first;
    if (!kernels || count <= 0)
        return kernels != nullptr;
    if (step == 1024)
        return vector_copy_span(rule, first, last, source_row + (position >> 10));
    if (stretch_reads_destination(first, count, source_row, position, step))
        return false;
    auto const combine = kernels->combine[std::size_t(rule)];
    if (step == 512) {
        // Exact doubling: once the position sits on the first half of a source pixel, each source
        // pixel serves two destination pixels.
        if (position & 512) {
            combine(first++, source_row + (position >> 10), 1);
            position += 512;
            --count;
        }
        kernels->combine_doubled[std::size_t(rule)](first, source_row + (position >> 10), std::size_t(count));
        return true;
    }
    Pixel fetched[fetch_chunk] {};
    while (count > 0) {
        std::ptrdiff_t n = std::min(count, fetch_chunk);
        fetch_scaled(fetched, source_row, position, step, n);
        combine(first, fetched, std::size_t(n));
        first += n;
        count -= n;
        position += std::int32_t(n) * step;
    }
    return true;
}

bool vector_shifted_span(PixelRule rule, Pixel* destination, Pixel const* source_row, std::int32_t start,
    std::int32_t count, std::int32_t shift)
{
    if (count <= 0)
        return true;
    if (shift == 0)
        return vector_copy_span(rule, destination, destination + count, source_row + start);
    // (start + i) >> shift is the stretch from start << (10 − shift) by steps of 1024 >> shift,
    // as long as the positions fit.
    if (shift < 0 || shift > 10 || start < 0 || start >= position_limit - count)
        return false;
    return vector_scaled_span(rule, destination, destination + count, source_row, start << (10 - shift), 1024 >> shift);
}

bool vector_tiled_span(PixelRule rule, Pixel* destination, Pixel const* source_row, std::int32_t start,
    std::int32_t count, std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end)
{
    if (count <= 0)
        return true;
    // A tile is drawn as one shifted run per repeat; short tiles go faster pixel by pixel. Every
    // check is made before the first run, so that nothing is drawn twice.
    constexpr std::int64_t shortest_tile = 16;
    if (std::int64_t(wrap_end) - wrap_start < shortest_tile || !active_span_kernels())
        return false;
    if (shift < 0 || shift > 10 || start < 0 || wrap_start < 0
        || std::int64_t(std::max(start, wrap_end)) + count >= position_limit)
        return false;
    std::int32_t const lowest = std::min(start, wrap_start) >> shift;
    std::int32_t const highest = std::max(start, wrap_end - 1) >> shift;
    if (shares_memory(destination, count, source_row + lowest, highest - lowest + 1))
        return false;
    std::int32_t position = start;
    while (count > 0) {
        // The run up to the wrap; a start at or past the wrap end draws one pixel before wrapping.
        std::int32_t piece = std::min(count, std::max(1, wrap_end - position));
        vector_shifted_span(rule, destination, source_row, position, piece, shift);
        destination += piece;
        count -= piece;
        position = wrap_start;
    }
    return true;
}

bool vector_masked_span(Pixel* first, Pixel* last, Pixel const* source, Pixel const* mask)
{
    SpanKernels const* kernels = active_span_kernels();
    std::ptrdiff_t count = last - first;
    if (!kernels || written_before_read(first, source, count) || written_before_read(first, mask, count))
        return false;
    kernels->masked_blend(first, source, mask, std::size_t(count));
    return true;
}

bool vector_masked_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, Pixel const* mask, std::ptrdiff_t mask_pitch, std::int32_t width, std::int32_t rows)
{
    SpanKernels const* kernels = active_span_kernels();
    if (!kernels || blocks_overlap(first, destination_pitch, source, source_pitch, width, rows)
        || blocks_overlap(first, destination_pitch, mask, mask_pitch, width, rows))
        return false;
    kernels->masked_blend_block(
        first, destination_pitch, source, source_pitch, mask, mask_pitch, std::size_t(width), std::size_t(rows));
    return true;
}

bool vector_masked_scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
    std::int32_t step, Pixel const* mask_row, std::int32_t mask_width)
{
    SpanKernels const* kernels = active_span_kernels();
    std::ptrdiff_t count = last - first;
    if (!kernels || count <= 0)
        return kernels != nullptr;
    if (stretch_reads_destination(first, count, source_row, position, step)
        || stretch_reads_destination(first, count, mask_row, position, step))
        return false;
    std::int64_t const first_column = position >> 10;
    std::int64_t const last_column = (std::int64_t(position) + std::int64_t(count - 1) * step) >> 10;
    if (step == 512 && first_column >= 0 && last_column < mask_width) {
        if (position & 512) {
            kernels->masked_blend(first++, source_row + (position >> 10), mask_row + (position >> 10), 1);
            position += 512;
            --count;
        }
        std::int32_t const column = position >> 10;
        kernels->masked_blend_doubled(first, source_row + column, mask_row + column, std::size_t(count));
        return true;
    }
    Pixel fetched[fetch_chunk] {};
    Pixel mask[fetch_chunk] {};
    while (count > 0) {
        std::ptrdiff_t n = std::min(count, fetch_chunk);
        fetch_scaled(fetched, source_row, position, step, n);
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            std::int32_t column = (position + std::int32_t(i) * step) >> 10;
            mask[i] = column >= 0 && column < mask_width ? mask_row[column] : 0;
        }
        kernels->masked_blend(first, fetched, mask, std::size_t(n));
        first += n;
        count -= n;
        position += std::int32_t(n) * step;
    }
    return true;
}

bool vector_doubled_span(Pixel* destination, Pixel const* source, std::size_t count)
{
    SpanKernels const* kernels = active_span_kernels();
    if (!kernels || shares_memory(destination, std::ptrdiff_t(count), source, std::ptrdiff_t(count + 1) / 2))
        return false;
    kernels->combine_doubled[std::size_t(PixelRule::copy)](destination, source, count);
    return true;
}
