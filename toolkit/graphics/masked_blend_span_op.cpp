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

void MaskedBlendSpanOp::copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, std::int32_t width, std::int32_t rows, std::int32_t source_column,
    std::int32_t source_row) const
{
    if (!m_buffer)
        return;
    // Rows and columns outside the mask leave the destination: only the covered part is drawn.
    std::int64_t const top = std::max<std::int64_t>(source_row, 0);
    std::int64_t const bottom = std::min<std::int64_t>(std::int64_t(source_row) + rows, m_buffer->height);
    std::int64_t const left = std::max<std::int64_t>(source_column, 0);
    std::int64_t const right = std::min<std::int64_t>(std::int64_t(source_column) + width, m_buffer->width);
    if (top >= bottom || left >= right)
        return;
    std::ptrdiff_t const down = std::ptrdiff_t(top - source_row);
    std::ptrdiff_t const across = std::ptrdiff_t(left - source_column);
    Pixel* const to = pitched(first, destination_pitch, down) + across;
    Pixel const* const from = pitched(source, source_pitch, down) + across;
    Pixel const* const mask = pixel_row(*m_buffer, std::int32_t(top)) + left;
    std::int32_t const covered_width = std::int32_t(right - left);
    std::int32_t const covered_rows = std::int32_t(bottom - top);
    if (vector_masked_block(to, destination_pitch, from, source_pitch, mask, m_buffer->pitch, covered_width, covered_rows))
        return;
    SpanOp::copy_block(first, destination_pitch, source, source_pitch, width, rows, source_column, source_row);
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
