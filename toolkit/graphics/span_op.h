// The two operator interfaces every copy and fill ends in. A SpanOp combines a run of source
// pixels with a run of destination pixels; a FillOp changes a run of destination pixels in place.
// Operators keep no state between calls.
#pragma once

#include <toolkit/graphics/pixel.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class SpanOp {
public:
    virtual ~SpanOp() = default;

    // [first, last) takes source[0 ...] one for one; column and row are those of source[0].
    virtual void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const = 0;
    // Each destination pixel takes source_row[position >> 10], then position += step.
    virtual void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position,
        std::int32_t step, std::int32_t source_row_index) const = 0;
    // destination[i] takes source_row[(start + i) >> shift] for i in [0, count).
    virtual void shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t source_row_index) const = 0;
    // Like shifted_span, but the unshifted position wraps from wrap_end back to wrap_start.
    virtual void tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const = 0;
    // A block of `rows` runs of `width` pixels (both at least 1): the rows of the destination lie
    // destination_pitch bytes apart, those of the source source_pitch bytes apart, and the first
    // source pixel is at (source_column, source_row). The result is copy_span's on each row in
    // turn from the top, which the default does; an operator may do the whole block at once.
    virtual void copy_block(Pixel* first, std::ptrdiff_t destination_pitch, Pixel const* source,
        std::ptrdiff_t source_pitch, std::int32_t width, std::int32_t rows, std::int32_t source_column,
        std::int32_t source_row) const
    {
        for (std::int32_t i = 0; i < rows; ++i) {
            Pixel* const row = pitched(first, destination_pitch, i);
            copy_span(row, row + width, pitched(source, source_pitch, i), source_column, source_row + i);
        }
    }
    virtual std::unique_ptr<SpanOp> clone() const = 0;
    // False when copy_span's result depends on the pixels alone, never on the source column and
    // row; the blit loop may then hand rows that lie back to back to copy_span as one run.
    virtual bool reads_source_position() const { return true; }

protected:
    SpanOp() = default;
    SpanOp(SpanOp const&) = default;
    SpanOp& operator=(SpanOp const&) = default;
};

// A span operator defined by one pixel rule, Derived::pixel(destination, source, column, row),
// where column is the index actually read from the source row. The four span operations differ
// only in which source pixel they fetch.
template<typename Derived>
class PixelRuleSpanOp : public SpanOp {
public:
    void copy_span(Pixel* first, Pixel* last, Pixel const* source, std::int32_t source_column,
        std::int32_t source_row) const override
    {
        auto const& rule = self();
        std::ptrdiff_t count = last - first;
        for (std::ptrdiff_t i = 0; i < count; ++i)
            first[i] = rule.pixel(first[i], source[i], source_column + std::int32_t(i), source_row);
    }

    void scaled_span(Pixel* first, Pixel* last, Pixel const* source_row, std::int32_t position, std::int32_t step,
        std::int32_t source_row_index) const override
    {
        auto const& rule = self();
        for (; first != last; ++first, position += step) {
            std::int32_t column = position >> 10;
            *first = rule.pixel(*first, source_row[column], column, source_row_index);
        }
    }

    void shifted_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t source_row_index) const override
    {
        auto const& rule = self();
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t column = (start + i) >> shift;
            destination[i] = rule.pixel(destination[i], source_row[column], column, source_row_index);
        }
    }

    void tiled_span(Pixel* destination, Pixel const* source_row, std::int32_t start, std::int32_t count,
        std::int32_t shift, std::int32_t wrap_start, std::int32_t wrap_end, std::int32_t source_row_index) const override
    {
        auto const& rule = self();
        std::int32_t position = start;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t column = position >> shift;
            destination[i] = rule.pixel(destination[i], source_row[column], column, source_row_index);
            if (++position >= wrap_end)
                position = wrap_start;
        }
    }

    std::unique_ptr<SpanOp> clone() const override { return std::make_unique<Derived>(self()); }

private:
    Derived const& self() const { return static_cast<Derived const&>(*this); }
};

class FillOp {
public:
    virtual ~FillOp() = default;
    virtual void apply(Pixel* first, Pixel* last) const = 0;

protected:
    FillOp() = default;
    FillOp(FillOp const&) = default;
    FillOp& operator=(FillOp const&) = default;
};
