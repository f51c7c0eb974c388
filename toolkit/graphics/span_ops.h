// The span operators that need nothing but the two pixels. Additions are plain 16-bit additions:
// a carry may run from one channel into the next, and skins are drawn for exactly that result.
#pragma once

#include <toolkit/graphics/span_op.h>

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
class KeyCopySpanOp final : public PixelRuleSpanOp<KeyCopySpanOp> {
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

class QuarterSpanOp final : public PixelRuleSpanOp<QuarterSpanOp> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel((d >> 2) & quarter_mask));
    }
};

class HalfSpanOp final : public PixelRuleSpanOp<HalfSpanOp> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel((d >> 1) & half_mask));
    }
};

class ThreeQuarterSpanOp final : public PixelRuleSpanOp<ThreeQuarterSpanOp> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const
    {
        return translucent_pixel(d, s, Pixel(((d >> 2) & quarter_mask) + ((d >> 1) & half_mask)));
    }
};

// Only marked source pixels are drawn.
class OpaqueBitSpanOp final : public PixelRuleSpanOp<OpaqueBitSpanOp> {
public:
    Pixel pixel(Pixel d, Pixel s, std::int32_t, std::int32_t) const { return (s & opaque_mark) ? s : d; }
};

// Copies text drawn over a copy of the destination back: every pixel the text changed comes
// back with the opaque mark.
class MarkingSpanOp final : public PixelRuleSpanOp<MarkingSpanOp> {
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

    SpanOp const& delegate() const { return *m_delegate; }

private:
    SpanOp const* m_delegate;
};
