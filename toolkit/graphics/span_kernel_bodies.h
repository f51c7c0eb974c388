// The kernels of span_kernels.h written once over a set of 16-bit lanes. Only the kernel files
// include this, each after choosing its instruction set, and everything here has internal
// linkage, so the code built for one instruction set never stands in for another's.
//
// A lane set L gives: a vector type T of L::width pixels, load / store (unaligned), store_aligned,
// splat, the shifts srl / sll / sra, double_low / double_high (the first and the second half of
// the vector's pixels, each twice), bitwise and_ / or_ / andnot (~a & b), add / sub / mul_lo
// (16-bit, wrapping), mul_hi (the high half of the signed product), eq (all ones where equal),
// select (mask ? a : b), join / store_halves (a vector of half a vector's pixels at each of two
// places, loaded and stored; wider sets only), and L::Narrow, the next narrower set, which
// finishes the tail of a run.
// Scalar16 below, one pixel wide, ends every tail; Sse2Lanes is shared by the SSE2 path and the
// tails of the AVX2 one.
#pragma once

#include <toolkit/graphics/span_kernels.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <emmintrin.h>

namespace {

// One pixel in a 16-bit lane: the last step of every tail.
struct Scalar16 {
    using T = std::uint16_t;
    static constexpr std::size_t width = 1;

    static T load(Pixel const* p) { return *p; }
    static void store(Pixel* p, T v) { *p = v; }
    static void store_aligned(Pixel* p, T v) { *p = v; }
    static T splat(Pixel v) { return v; }
    template<int K>
    static T srl(T x)
    {
        return T(x >> K);
    }
    template<int K>
    static T sll(T x)
    {
        return T(x << K);
    }
    template<int K>
    static T sra(T x)
    {
        return T(std::int16_t(x) >> K);
    }
    static T and_(T a, T b) { return T(a & b); }
    static T or_(T a, T b) { return T(a | b); }
    static T andnot(T a, T b) { return T(~a & b); }
    static T add(T a, T b) { return T(a + b); }
    static T sub(T a, T b) { return T(a - b); }
    static T mul_lo(T a, T b) { return T(unsigned(a) * unsigned(b)); }
    static T mul_hi(T a, T b) { return T((std::int32_t(std::int16_t(a)) * std::int16_t(b)) >> 16); }
    static T eq(T a, T b) { return a == b ? T(0xFFFF) : T(0); }
    static T select(T mask, T a, T b) { return T((a & mask) | (b & ~mask)); }
};

// Eight pixels in SSE2, the baseline of every x86-64 processor. SSE2 has no variable blend, so
// select goes through xor and and.
struct Sse2Lanes {
    using T = __m128i;
    using Narrow = Scalar16;
    static constexpr std::size_t width = 8;

    static T load(Pixel const* p) { return _mm_loadu_si128(reinterpret_cast<__m128i const*>(p)); }
    static void store(Pixel* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static void store_aligned(Pixel* p, T v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    static T splat(Pixel v) { return _mm_set1_epi16(std::int16_t(v)); }
    template<int K>
    static T srl(T x)
    {
        return _mm_srli_epi16(x, K);
    }
    template<int K>
    static T sll(T x)
    {
        return _mm_slli_epi16(x, K);
    }
    template<int K>
    static T sra(T x)
    {
        return _mm_srai_epi16(x, K);
    }
    static T and_(T a, T b) { return _mm_and_si128(a, b); }
    static T or_(T a, T b) { return _mm_or_si128(a, b); }
    static T andnot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T add(T a, T b) { return _mm_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm_sub_epi16(a, b); }
    static T mul_lo(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T mul_hi(T a, T b) { return _mm_mulhi_epi16(a, b); }
    static T eq(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    static T select(T mask, T a, T b) { return _mm_xor_si128(b, _mm_and_si128(mask, _mm_xor_si128(a, b))); }
    static T join(Pixel const* low, Pixel const* high)
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(low)),
            _mm_loadl_epi64(reinterpret_cast<__m128i const*>(high)));
    }
    static void store_halves(Pixel* low, Pixel* high, T v)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(low), v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(high), _mm_unpackhi_epi64(v, v));
    }
    // Each pixel twice: the low four pixels, and the high four.
    static T double_low(T x) { return _mm_unpacklo_epi16(x, x); }
    static T double_high(T x) { return _mm_unpackhi_epi16(x, x); }
};

// All ones in the lanes whose source carries the opaque mark.
template<typename L>
typename L::T marked(typename L::T s)
{
    return L::template sra<15>(L::template sll<10>(s));
}

template<typename L>
typename L::T is_key(typename L::T s)
{
    return L::eq(s, L::splat(key_colour));
}

// x >> Shift in every channel: Shift 1 is a half, 2 a quarter, 3 an eighth, 4 a sixteenth.
template<int Shift, typename L>
typename L::T fraction_of(typename L::T x)
{
    constexpr Pixel masks[] = { 0xFFFF, half_mask, quarter_mask, eighth_mask, sixteenth_mask };
    return L::and_(L::template srl<Shift>(x), L::splat(masks[Shift]));
}

// The key leaves d, a marked source is copied, any other source gets the fraction of d added.
template<typename L>
typename L::T translucent(typename L::T d, typename L::T s, typename L::T fraction)
{
    auto blended = L::add(s, L::andnot(marked<L>(s), fraction));
    return L::select(is_key<L>(s), d, blended);
}

template<PixelRule Rule, typename L>
typename L::T apply_rule(typename L::T d, typename L::T s)
{
    if constexpr (Rule == PixelRule::key_copy)
        return L::select(is_key<L>(s), d, s);
    else if constexpr (Rule == PixelRule::quarter)
        return translucent<L>(d, s, fraction_of<2, L>(d));
    else if constexpr (Rule == PixelRule::half)
        return translucent<L>(d, s, fraction_of<1, L>(d));
    else if constexpr (Rule == PixelRule::three_quarter)
        return translucent<L>(d, s, L::add(fraction_of<2, L>(d), fraction_of<1, L>(d)));
    else if constexpr (Rule == PixelRule::opaque_bit)
        return L::select(marked<L>(s), s, d);
    else if constexpr (Rule == PixelRule::marking)
        return L::or_(s, L::andnot(L::eq(s, d), L::splat(opaque_mark)));
    else
        return s;
}

// Where the source pixel of destination pixel i is.
template<Fetch F>
constexpr std::size_t source_index(std::size_t i)
{
    return F == Fetch::doubled ? i / 2 : i;
}

// The tails of the runs are separate calls, made only when pixels remain: the loop over whole
// vectors then needs few registers and starts and ends in a few instructions, which is much of
// the cost of a row of 64 pixels.
// The whole vectors of a run one for one; the pixels done.
template<PixelRule Rule, typename L>
std::size_t combine_vectors(Pixel* destination, Pixel const* source, std::size_t count)
{
    std::size_t i = 0;
    for (; i + L::width <= count; i += L::width) {
        auto const s = L::load(source + i);
        L::store(destination + i, apply_rule<Rule, L>(L::load(destination + i), s));
    }
    return i;
}

template<PixelRule Rule, Fetch F, typename L>
[[gnu::noinline]] void combine_run(Pixel* destination, Pixel const* source, std::size_t count)
{
    std::size_t i = 0;
    if constexpr (F == Fetch::one_for_one) {
        i = combine_vectors<Rule, L>(destination, source, count);
    } else if constexpr (L::width == 1) {
        for (; i < count; ++i)
            L::store(destination + i, apply_rule<Rule, L>(L::load(destination + i), L::load(source + i / 2)));
    } else {
        for (; i + 2 * L::width <= count; i += 2 * L::width) {
            auto const s = L::load(source + i / 2);
            Pixel* const high = destination + i + L::width;
            L::store(destination + i, apply_rule<Rule, L>(L::load(destination + i), L::double_low(s)));
            L::store(high, apply_rule<Rule, L>(L::load(high), L::double_high(s)));
        }
    }
    if constexpr (L::width > 1) {
        if (i < count)
            combine_run<Rule, F, typename L::Narrow>(destination + i, source + source_index<F>(i), count - i);
    }
}

// Rows a block asks for its destination ahead of where it draws: the processor's own prefetch
// follows a row, not a column of short runs down the screen.
constexpr std::size_t block_prefetch_rows = 16;

void prefetch_row(Pixel const* first, std::size_t width)
{
    constexpr std::size_t line = 64;
    auto const* bytes = reinterpret_cast<char const*>(first);
    std::size_t const length = std::min<std::size_t>(width * sizeof(Pixel), 16 * line);
    for (std::size_t at = 0; at < length; at += line)
        __builtin_prefetch(bytes + at, 1);
    __builtin_prefetch(bytes + length - 1, 1);
}

// Whether a row of a block starts and ends half a vector off a vector boundary, as a picture's
// rows on the screen mostly do (a heap block is 16-byte aligned). Such a row is drawn with
// aligned whole vectors between its two half vectors, which go together as one vector: a vector
// that straddles two cache lines costs nearly two.
template<typename L>
bool halves_at_ends(Pixel const* first, std::size_t width)
{
    constexpr std::size_t half = L::width / 2;
    return width >= 2 * L::width && reinterpret_cast<std::uintptr_t>(first + half) % (L::width * sizeof(Pixel)) == 0
        && width % L::width == 0;
}

// The rows of a block, drawn by Rows (the inputs beside the destination and the rule), in one of
// two layouts: with Halves, every row as halves_at_ends describes; otherwise unaligned whole
// vectors from the row's start and a narrower run for the rest. Vectors is the count of whole
// vectors a row takes between its ends when the caller knows it (0: worked out from the width):
// the usual widths of pictures then run without a loop inside the row, whose end is much of the
// cost of a row of 64 pixels.
template<typename L, bool Halves, std::size_t Vectors, typename Rows>
void draw_rows(Pixel* to, std::ptrdiff_t pitch, Rows inputs, std::size_t width, std::size_t rows)
{
    constexpr std::size_t half = L::width / 2;
    std::size_t const count = Vectors ? Vectors : (Halves ? width / L::width - 1 : width / L::width);
    for (std::size_t row = 0; row < rows; ++row, to = pitched(to, pitch, 1), inputs.next_row()) {
        if (row + block_prefetch_rows < rows)
            prefetch_row(pitched(to, pitch, block_prefetch_rows), width);
        if constexpr (Halves) {
            std::size_t const last = half + count * L::width;
            auto const ends = inputs.template draw_ends<L>(to, last);
            for (std::size_t k = 0; k < count; ++k)
                L::store_aligned(to + half + k * L::width, inputs.template draw<L>(to, half + k * L::width));
            L::store_halves(to, to + last, ends);
        } else {
            for (std::size_t k = 0; k < count; ++k)
                L::store(to + k * L::width, inputs.template draw<L>(to, k * L::width));
            if constexpr (Vectors == 0) {
                if (count * L::width < width)
                    inputs.template draw_run<typename L::Narrow>(to, count * L::width, width - count * L::width);
            }
        }
    }
}

// Picks the layout of a block and, for rows of one to four vectors, the fixed count.
template<typename L, typename Rows>
void draw_block(Pixel* to, std::ptrdiff_t pitch, Rows const& inputs, std::size_t width, std::size_t rows)
{
    constexpr auto bytes = std::ptrdiff_t(L::width * sizeof(Pixel));
    // The layout of the first row is that of every row when the pitch keeps the alignment.
    if (pitch % bytes == 0 && halves_at_ends<L>(to, width)) {
        switch (width / L::width - 1) {
        case 1:
            return draw_rows<L, true, 1>(to, pitch, inputs, width, rows);
        case 2:
            return draw_rows<L, true, 2>(to, pitch, inputs, width, rows);
        case 3:
            return draw_rows<L, true, 3>(to, pitch, inputs, width, rows);
        default:
            return draw_rows<L, true, 0>(to, pitch, inputs, width, rows);
        }
    }
    if (width % L::width == 0) {
        switch (width / L::width) {
        case 1:
            return draw_rows<L, false, 1>(to, pitch, inputs, width, rows);
        case 2:
            return draw_rows<L, false, 2>(to, pitch, inputs, width, rows);
        case 3:
            return draw_rows<L, false, 3>(to, pitch, inputs, width, rows);
        case 4:
            return draw_rows<L, false, 4>(to, pitch, inputs, width, rows);
        default:
            break;
        }
    }
    draw_rows<L, false, 0>(to, pitch, inputs, width, rows);
}

// The source rows of a two-pixel rule.
template<PixelRule Rule>
struct RuleRows {
    Pixel const* source;
    std::ptrdiff_t source_pitch;

    template<typename L>
    typename L::T draw(Pixel const* to, std::size_t at) const
    {
        return apply_rule<Rule, L>(L::load(to + at), L::load(source + at));
    }
    template<typename L>
    typename L::T draw_ends(Pixel const* to, std::size_t last) const
    {
        return apply_rule<Rule, L>(L::join(to, to + last), L::join(source, source + last));
    }
    template<typename L>
    void draw_run(Pixel* to, std::size_t at, std::size_t count) const
    {
        combine_run<Rule, Fetch::one_for_one, L>(to + at, source + at, count);
    }
    void next_row() { source = pitched(source, source_pitch, 1); }
};

// A block row after row in one call: the rule's constants stay in registers from row to row.
template<PixelRule Rule, typename L>
[[gnu::noinline]] void combine_block(Pixel* destination, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, std::size_t width, std::size_t rows)
{
    draw_block<L>(destination, destination_pitch, RuleRows<Rule> { source, source_pitch }, width, rows);
}

// Each channel moves m / 32 of the way from d to s, rounded down: it changes by
// δ = ⌊m × (s − d) / 32⌋. The three changes are added to d where the channels lie; every new
// channel fits its bits, so nothing carries or borrows across. Products are 16-bit:
// |m × (s − d)| < 2^11.
template<typename L>
typename L::T masked_pixels(typename L::T d, typename L::T s, typename L::T mask)
{
    auto const low5 = L::splat(0x1F);
    auto const m = L::and_(mask, low5);
    auto const m64 = L::template sll<6>(m);
    // Red: δ << 11 is bits 5 to 9 of m × Δ moved to the top, which the product with 64 m gives.
    auto const red_change = L::sub(L::template srl<11>(s), L::template srl<11>(d));
    auto const red = L::and_(L::mul_lo(red_change, m64), L::splat(0xF800));
    // Green in place is 32 Δ; its product with 64 m, taken from the high half, is δ.
    auto const green_bits = L::splat(0x07E0);
    auto const green_change = L::sub(L::and_(s, green_bits), L::and_(d, green_bits));
    auto const green = L::template sll<5>(L::mul_hi(green_change, m64));
    auto const blue_change = L::sub(L::and_(s, low5), L::and_(d, low5));
    auto const blue = L::template sra<5>(L::mul_lo(blue_change, m));
    auto blended = L::or_(L::add(L::add(d, red), L::add(green, blue)), L::splat(opaque_mark));
    blended = L::select(L::eq(m, low5), s, blended);
    return L::select(L::eq(m, L::splat(0)), d, blended);
}

template<Fetch F, typename L>
[[gnu::noinline]] void masked_run(Pixel* destination, Pixel const* source, Pixel const* mask, std::size_t count)
{
    std::size_t i = 0;
    if constexpr (F == Fetch::one_for_one || L::width == 1) {
        for (; i + L::width <= count; i += L::width) {
            std::size_t const at = source_index<F>(i);
            auto const blended = masked_pixels<L>(L::load(destination + i), L::load(source + at), L::load(mask + at));
            L::store(destination + i, blended);
        }
    } else {
        for (; i + 2 * L::width <= count; i += 2 * L::width) {
            auto const s = L::load(source + i / 2);
            auto const m = L::load(mask + i / 2);
            Pixel* const high = destination + i + L::width;
            L::store(destination + i, masked_pixels<L>(L::load(destination + i), L::double_low(s), L::double_low(m)));
            L::store(high, masked_pixels<L>(L::load(high), L::double_high(s), L::double_high(m)));
        }
    }
    if constexpr (L::width > 1) {
        std::size_t const at = source_index<F>(i);
        if (i < count)
            masked_run<F, typename L::Narrow>(destination + i, source + at, mask + at, count - i);
    }
}

// The source and mask rows of the masked blend.
struct MaskedRows {
    Pixel const* source;
    std::ptrdiff_t source_pitch;
    Pixel const* mask;
    std::ptrdiff_t mask_pitch;

    template<typename L>
    typename L::T draw(Pixel const* to, std::size_t at) const
    {
        return masked_pixels<L>(L::load(to + at), L::load(source + at), L::load(mask + at));
    }
    template<typename L>
    typename L::T draw_ends(Pixel const* to, std::size_t last) const
    {
        return masked_pixels<L>(L::join(to, to + last), L::join(source, source + last), L::join(mask, mask + last));
    }
    template<typename L>
    void draw_run(Pixel* to, std::size_t at, std::size_t count) const
    {
        masked_run<Fetch::one_for_one, L>(to + at, source + at, mask + at, count);
    }
    void next_row()
    {
        source = pitched(source, source_pitch, 1);
        mask = pitched(mask, mask_pitch, 1);
    }
};

template<typename L>
[[gnu::noinline]] void masked_block(Pixel* destination, std::ptrdiff_t destination_pitch, Pixel const* source,
    std::ptrdiff_t source_pitch, Pixel const* mask, std::ptrdiff_t mask_pitch, std::size_t width, std::size_t rows)
{
    draw_block<L>(destination, destination_pitch, MaskedRows { source, source_pitch, mask, mask_pitch }, width, rows);
}

// Lone pixels up to a whole vector's boundary, then aligned stores, four vectors a turn.
template<typename L>
void solid_run(Pixel* destination, std::size_t count, Pixel colour)
{
    std::size_t i = 0;
    if constexpr (L::width > 1) {
        constexpr std::size_t bytes = L::width * sizeof(Pixel);
        while (i < count && reinterpret_cast<std::uintptr_t>(destination + i) % bytes != 0)
            destination[i++] = colour;
        auto const v = L::splat(colour);
        for (; i + 4 * L::width <= count; i += 4 * L::width) {
            L::store_aligned(destination + i, v);
            L::store_aligned(destination + i + L::width, v);
            L::store_aligned(destination + i + 2 * L::width, v);
            L::store_aligned(destination + i + 3 * L::width, v);
        }
        for (; i + L::width <= count; i += L::width)
            L::store_aligned(destination + i, v);
    }
    for (; i < count; ++i)
        destination[i] = colour;
}

// The level functions of the fade. No term borrows or carries out of its channel.
template<int Index, typename L>
typename L::T fade_pixels(typename L::T x)
{
    auto const lift = L::splat(sixteenth_mask);
    if constexpr (Index == 1)
        return fraction_of<4, L>(x);
    else if constexpr (Index == 2)
        return fraction_of<3, L>(x);
    else if constexpr (Index == 3)
        return L::sub(fraction_of<2, L>(x), fraction_of<4, L>(x));
    else if constexpr (Index == 4)
        return fraction_of<2, L>(x);
    else if constexpr (Index == 5)
        return L::add(L::add(fraction_of<2, L>(x), fraction_of<4, L>(x)), lift);
    else if constexpr (Index == 6)
        return L::sub(fraction_of<1, L>(x), fraction_of<3, L>(x));
    else if constexpr (Index == 7)
        return L::sub(fraction_of<1, L>(x), fraction_of<4, L>(x));
    else if constexpr (Index == 8)
        return fraction_of<1, L>(x);
    else if constexpr (Index == 9)
        return L::add(L::add(fraction_of<1, L>(x), fraction_of<4, L>(x)), lift);
    else if constexpr (Index == 10)
        return L::add(L::add(fraction_of<1, L>(x), fraction_of<3, L>(x)), lift);
    else if constexpr (Index == 11)
        return L::add(L::add(L::add(fraction_of<1, L>(x), fraction_of<3, L>(x)), fraction_of<4, L>(x)), lift);
    else if constexpr (Index == 12)
        return L::sub(x, fraction_of<2, L>(x));
    else if constexpr (Index == 13)
        return L::add(L::sub(x, fraction_of<2, L>(x)), fraction_of<4, L>(x));
    else if constexpr (Index == 14)
        return L::sub(x, fraction_of<3, L>(x));
    else
        return L::sub(x, fraction_of<4, L>(x));
}

template<int Index, typename L>
void fade_run(Pixel* destination, std::size_t count)
{
    if constexpr (Index == 0) {
        solid_run<L>(destination, count, 0);
    } else if constexpr (Index < 16) {
        std::size_t i = 0;
        for (; i + L::width <= count; i += L::width)
            L::store(destination + i, fade_pixels<Index, L>(L::load(destination + i)));
        if constexpr (L::width > 1)
            fade_run<Index, typename L::Narrow>(destination + i, count - i);
    }
}

template<Fetch F, typename L>
constexpr auto combine_runs()
{
    return std::array<CombineKernel, pixel_rule_count> { &combine_run<PixelRule::key_copy, F, L>,
        &combine_run<PixelRule::quarter, F, L>, &combine_run<PixelRule::half, F, L>,
        &combine_run<PixelRule::three_quarter, F, L>, &combine_run<PixelRule::opaque_bit, F, L>,
        &combine_run<PixelRule::marking, F, L>, &combine_run<PixelRule::copy, F, L> };
}

template<typename L>
constexpr auto combine_blocks()
{
    return std::array<CombineBlockKernel, pixel_rule_count> { &combine_block<PixelRule::key_copy, L>,
        &combine_block<PixelRule::quarter, L>, &combine_block<PixelRule::half, L>,
        &combine_block<PixelRule::three_quarter, L>, &combine_block<PixelRule::opaque_bit, L>,
        &combine_block<PixelRule::marking, L>, &combine_block<PixelRule::copy, L> };
}

template<typename L, std::size_t... Index>
constexpr SpanKernels make_span_kernels(std::index_sequence<Index...>)
{
    return SpanKernels {
        combine_runs<Fetch::one_for_one, L>(),
        combine_runs<Fetch::doubled, L>(),
        &masked_run<Fetch::one_for_one, L>,
        &masked_run<Fetch::doubled, L>,
        combine_blocks<L>(),
        &masked_block<L>,
        &solid_run<L>,
        { &fade_run<int(Index), L>... },
    };
}

// The table of every kernel over the lane set L.
template<typename L>
constexpr SpanKernels span_kernels_over() { return make_span_kernels<L>(std::make_index_sequence<fade_step_count>()); }

} // namespace
