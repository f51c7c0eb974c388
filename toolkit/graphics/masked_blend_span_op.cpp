#include <toolkit/graphics/masked_blend_span_op.h>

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
    for (std::int64_t column = begin; column < end; ++column) {
        std::int64_t i = column - source_column;
        first[i] = blend(first[i], source[i], mask[column] & 0x1Fu);
    }
}
