// Fill operators: a solid colour, and the fade that dims what is already there.
#pragma once

#include <toolkit/graphics/span_op.h>

// Writes one colour: a byte fill when its two bytes match, else the colour doubled into words,
// stored 16 bytes at a time along long runs.
class SolidFillOp final : public FillOp {
public:
    explicit SolidFillOp(Pixel colour)
        : m_colour(colour)
        , m_doubled(std::uint32_t(colour) | std::uint32_t(colour) << 16)
    {
    }

    void apply(Pixel* first, Pixel* last) const override;
    Pixel colour() const { return m_colour; }

private:
    Pixel m_colour;
    std::uint32_t m_doubled;
};

// Scales every channel by level / 256 (0..256) in one of 17 steps: index (level + 8) / 16,
// held to 0..16. Index 0 is black, 8 is half, 16 leaves the pixels.
class FadeFillOp final : public FillOp {
public:
    explicit FadeFillOp(int level);

    void apply(Pixel* first, Pixel* last) const override;
    int index() const { return m_index; }

private:
    int m_index;
};
