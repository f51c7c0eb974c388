#include <toolkit/graphics/span_ops.h>

#include <algorithm>
#include <cstring>

void CopySpanOp::copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t, std::int32_t) const
{
    // A blit of a surface onto itself may overlap; the library's memmove is as fast as its memcpy
    // when the runs do not.
    std::memmove(first, source, std::size_t(last - first) * sizeof(Pixel));
}

void CopySpanOp::scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
    std::int32_t step, std::int32_t) const
{
    std::ptrdiff_t count = last - first;
    if (step == 512) {
        // Exact doubling, the usual zoom: once the position sits on a source pixel's first half,
        // every source pixel fills two destination pixels.
        if (position & 512) {
            *first++ = source_row[position >> 10];
            position += 512;
            --count;
        }
        Pixel const* from = source_row + (position >> 10);
        if (vector_doubled_span(first, from, std::size_t(count)))
            return;
        std::ptrdiff_t pairs = count / 2;
        for (std::ptrdiff_t k = 0; k < pairs; ++k) {
            std::uint32_t both = std::uint32_t(from[k]) * 0x10001u;
            std::memcpy(first + 2 * k, &both, sizeof both);
        }
        if (count & 1)
            first[count - 1] = from[pairs];
        return;
    }
    // Four positions per store of 64 bits.
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4, position += 4 * step) {
        std::uint64_t four = 0;
        for (int k = 0; k < 4; ++k)
            four |= std::uint64_t(source_row[(position + k * step) >> 10]) << (16 * k);
        std::memcpy(first + i, &four, sizeof four);
    }
    for (; i < count; ++i, position += step)
        first[i] = source_row[position >> 10];
}

void CopySpanOp::shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
    std::int32_t shift, std::int32_t source_row_index) const
{
    if (shift == 0 && count > 0)
        std::memmove(destination, source_row + start, std::size_t(count) * sizeof(Pixel));
    else
        PixelRuleSpanOp::shifted_span(destination, source_row, start, count, shift, source_row_index);
}

void CopySpanOp::tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
    std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const
{
    if (shift != 0 || count <= 0 || start < wrap_start || start >= wrap_end) {
        PixelRuleSpanOp::tiled_span(destination, source_row, start, count, shift, wrap_start, wrap_end, source_row_index);
        return;
    }
    // The rest of the tile from start, then one whole tile; after that the run repeats what is
    // already drawn, so it doubles by copying from itself.
    std::int32_t head = std::min(count, wrap_end - start);
    std::memcpy(destination, source_row + start, std::size_t(head) * sizeof(Pixel));
    Pixel* periodic = destination + head;
    std::int32_t left = count - head;
    std::int32_t drawn = std::min(left, wrap_end - wrap_start);
    std::memcpy(periodic, source_row + wrap_start, std::size_t(drawn) * sizeof(Pixel));
    while (drawn < left) {
        std::int32_t more = std::min(drawn, left - drawn);
        std::memcpy(periodic + drawn, periodic, std::size_t(more) * sizeof(Pixel));
        drawn += more;
    }
}

namespace {

SpanOp const& alpha_operator(int alpha)
{
    static KeyCopySpanOp const key_copy;
    static QuarterSpanOp const quarter;
    static HalfSpanOp const half;
    static ThreeQuarterSpanOp const three_quarters;
    static OpaqueBitSpanOp const opaque_bit;
    static SpanOp const* const table[] = { &key_copy, &quarter, &half, &three_quarters, &opaque_bit };
    return *table[std::clamp(alpha / 64, 0, 4)];
}

} // namespace

AlphaSpanOp::AlphaSpanOp(int alpha)
    : m_delegate(&alpha_operator(alpha))
{
}

void AlphaSpanOp::copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
    std::int32_t source_row) const
{
    m_delegate->copy_span(first, last, source, source_column, source_row);
}

void AlphaSpanOp::copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, std::int32_t width, std::int32_t rows, std::int32_t source_column,
    std::int32_t source_row) const
{
    m_delegate->copy_block(first, destination_pitch, source, source_pitch, width, rows, source_column, source_row);
}

void AlphaSpanOp::scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
    std::int32_t step, std::int32_t source_row_index) const
{
    m_delegate->scaled_span(first, last, source_row, position, step, source_row_index);
}

void AlphaSpanOp::shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
    std::int32_t shift, std::int32_t source_row_index) const
{
    m_delegate->shifted_span(destination, source_row, start, count, shift, source_row_index);
}

void AlphaSpanOp::tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
    std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const
{
    m_delegate->tiled_span(destination, source_row, start, count, shift, wrap_start, wrap_end, source_row_index);
}

std::unique_ptr<SpanOp> AlphaSpanOp::clone() const { return std::make_unique<AlphaSpanOp>(*this); }
