// Blends the source into the destination by a mask picture's blue channel (0..31), read at the
// source pixel's own column and row. Mask positions outside the mask count as 0.
#pragma once

#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/span_op.h>

class MaskedBlendSpanOp final : public PixelRuleSpanOp<MaskedBlendSpanOp> {
public:
    // Over the empty picture until a mask is given.
    MaskedBlendSpanOp();
    explicit MaskedBlendSpanOp(Picture const& mask);

    // Keeps the picture (and so its pixels) alive and reads its buffer directly.
    void set_mask(Picture const& mask);
    Picture const& mask() const { return m_mask; }

    // m = 0 leaves d, m = 31 copies s; otherwise each channel moves m / 32 of the way from d to s
    // (rounded down) and the result carries the opaque mark.
    Pixel pixel(Pixel d, Pixel s, std::int32_t column, std::int32_t row) const
    {
        return blend(d, s, mask_value(column, row));
    }

    void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const override;
    void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step,
        std::int32_t source_row_index) const override;
    // The part of the block the mask covers at once; the rest is left.
    void copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source, std::ptrdiff_t source_pitch,
        std::int32_t width, std::int32_t rows, std::int32_t source_column, std::int32_t source_row) const override;

    static Pixel blend(Pixel d, Pixel s, unsigned m)
    {
        if (m == 0)
            return d;
        if (m == 31)
            return s;
        auto channel = [m](unsigned from, unsigned to) { return (32 * from + m * to - m * from) >> 5; };
        unsigned r = channel(d >> 11, s >> 11);
        unsigned g = channel((d >> 5) & 0x3F, (s >> 5) & 0x3F) | 1;
        unsigned b = channel(d & 0x1F, s & 0x1F);
        return Pixel(r << 11 | g << 5 | b);
    }

private:
    unsigned mask_value(std::int32_t column, std::int32_t row) const
    {
        if (!m_buffer || column < 0 || row < 0 || column >= m_buffer->width || row >= m_buffer->height)
            return 0;
        return pixel_row(*m_buffer, row)[column] & 0x1F;
    }

    Picture m_mask;
    PixelBuffer const* m_buffer { nullptr };
};
