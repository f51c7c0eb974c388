// The span operators that need nothing but the two pixels. Additions are plain 16-bit additions:
// a carry may run from one channel into the next, and skins are drawn for exactly that result.
#pragma once

#include <toolkit/graphics/span_op.h>
#include <toolkit/graphics/vector_spans.h>

// A two-pixel rule whose runs go through the vector kernels of the current path. The pixel loops
// of PixelRuleSpanOp stay the reference: they run on the plain path and wherever the runs
// overlap so that the one-pixel loop would read what it has just written.
template<typename Derived, PixelRule Rule>
class VectorRuleSpanOp : public PixelRuleSpanOp<Derived> {
    using Plain = PixelRuleSpanOp<Derived>;

public:
    void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const override
    {
        if (!vector_copy_span(Rule, first, last, source))
            Plain::copy_span(first, last, source, source_column, source_row);
    }
    void copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source, std::ptrdiff_t source_pitch,
        std::int32_t width, std::int32_t rows, std::int32_t source_column, std::int32_t source_row) const override
    {
        if (!vector_copy_block(Rule, first, destination_pitch, source, source_pitch, width, rows))
            Plain::copy_block(first, destination_pitch, source, source_pitch, width, rows, source_column, source_row);
    }
    void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step,
        std::int32_t source_row_index) const override
    {
        if (!vector_scaled_span(Rule, first, last, source_row, position, step))
            Plain::scaled_span(first, last, source_row, position, step, source_row_index);
    }
    void shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t source_row_index) const override
    {
        if (!vector_shifted_span(Rule, destination, source_row, start, count, shift))
            Plain::shifted_span(destination, source_row, start, count, shift, source_row_index);
    }
    void tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const override
    {
        if (!vector_tiled_span(Rule, destination, source_row, start, count, shift, wrap_start, wrap_end))
            Plain::tiled_span(destination, source_row, start, count, shift, wrap_start, wrap_end, source_row_index);
    }
    bool reads_source_position() const override { return false; }
};

// s
class CopySpanOp final : public PixelRuleSpanOp<CopySpanOp> {
public:
    Pixel pixel(Pixel, Pixel s, std::int32_t, std::int32_t) const { return s; }

    // A plain copy moves whole runs where it can.
    void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const override;
    void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step,
        std::int32_t source_row_index) const override;
    void shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t source_row_index) const override;
    void tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const override;
    bool reads_source_position() const override { return false; }
};

// The key colour leaves the destination; every other pixel is copied.
class KeyCopySpanOp final : public VectorRuleSpanOp<KeyCopySpanOp, PixelRule::key_copy> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const { return s == key_colour ? d : s; }
};

// The translucent operators: the key leaves the destination, a marked source is copied, and any
// other source gets a fraction of the destination added.
inline Pixel translucent_pixel(Pixel d, Pixel s, Pixel fraction_of_d)
{
    if (s == key_colour)
        return d;
    if (s & opaque_mark)
        return s;
    return Pixel(s + fraction_of_d);
}

class QuarterSpanOp final : public VectorRuleSpanOp<QuarterSpanOp, PixelRule::quarter> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel((d >> 2) & quarter_mask));
    }
};

class HalfSpanOp final : public VectorRuleSpanOp<HalfSpanOp, PixelRule::half> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel((d >> 1) & half_mask));
    }
};

class ThreeQuarterSpanOp final : public VectorRuleSpanOp<ThreeQuarterSpanOp, PixelRule::three_quarter> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel(((d >> 2) & quarter_mask) + ((d >> 1) & half_mask)));
    }
};

// Only marked source pixels are drawn.
class OpaqueBitSpanOp final : public VectorRuleSpanOp<OpaqueBitSpanOp, PixelRule::opaque_bit> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const { return (s & opaque_mark) ? s : d; }
};

// Copies text drawn over a copy of the destination back: every pixel the text changed comes
// back with the opaque mark.
class MarkingSpanOp final : public VectorRuleSpanOp<MarkingSpanOp, PixelRule::marking> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const { return s == d ? s : Pixel(s | opaque_mark); }
};

// Translucency by alpha: alpha / 64, held to 0..4, picks key copy, quarter, half, three quarters
// or opaque-bit drawing. The five operators are shared constants that live for the whole run.
class AlphaSpanOp final : public SpanOp {
public:
    explicit AlphaSpanOp(int alpha);

    void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const override;
    void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step,
        std::int32_t source_row_index) const override;
    void shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t source_row_index) const override;
    void tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const override;
    std::unique_ptr<SpanOp> clone() const override;
    void copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source, std::ptrdiff_t source_pitch,
        std::int32_t width, std::int32_t rows, std::int32_t source_column, std::int32_t source_row) const override;
    bool reads_source_position() const override { return m_delegate->reads_source_position(); }

    SpanOp const& delegate() const { return *m_delegate; }

private:
    SpanOp const* m_delegate;
};
