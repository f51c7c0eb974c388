#include <toolkit/graphics/masked_blend_span_op.h>

#include <toolkit/graphics/vector_spans.h>

#include <algorithm>

MaskedBlendSpanOp::MaskedBlendSpanOp()
    : m_buffer(m_mask.source().buffer())
{
}

MaskedBlendSpanOp::MaskedBlendSpanOp(Picture const& mask) { set_mask(mask); }

void MaskedBlendSpanOp::set_mask(Picture const& mask)
{
    m_mask = mask;
    m_buffer = m_mask.source().buffer();
}

void MaskedBlendSpanOp::copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
    std::int32_t source_row) const
{
    // The run as one stretch of mask row: positions outside the mask leave the destination.
    if (!m_buffer || source_row < 0 || source_row >= m_buffer->height)
        return;
    std::int64_t begin = std::max<std::int64_t>(source_column, 0);
    std::int64_t end = std::min<std::int64_t>(std::int64_t(source_column) + (last - first), m_buffer->width);
    Pixel const* mask = pixel_row(*m_buffer, source_row);
    if (begin < end) {
        std::int64_t skipped = begin - source_column;
        if (vector_masked_span(first + skipped, first + (end - source_column), source + skipped, mask + begin))
            return;
    }
    for (std::int64_t column = begin; column < end; ++column) {
        std::int64_t i = column - source_column;
        first[i] = blend(first[i], source[i], mask[column] & 0x1Fu);
    }
}

void MaskedBlendSpanOp::scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
    std::int32_t step, std::int32_t source_row_index) const
{
    // A row outside the mask leaves the destination.
    if (!m_buffer || source_row_index < 0 || source_row_index >= m_buffer->height)
        return;
    if (!vector_masked_scaled_span(
            first, last, source_row, position, step, pixel_row(*m_buffer, source_row_index), m_buffer->width))
        PixelRuleSpanOp::scaled_span(first, last, source_row, position, step, source_row_index);
}
