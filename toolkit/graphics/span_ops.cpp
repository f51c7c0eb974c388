#include <toolkit/graphics/span_ops.h>

#include <algorithm>
#include <cstring>

void CopySpanOp::copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t, std::int32_t) const
{
    // A blit of a surface onto itself may overlap.
    std::memmove(first, source, std::size_t(last - first) * sizeof(Pixel));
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
