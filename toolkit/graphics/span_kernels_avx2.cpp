// The kernels over AVX2: sixteen pixels a vector, and the 128-bit lanes for the tails. Only this
// file is built for AVX2 (by the target pragma below, not by a compiler flag), and its table is
// used only when the processor has AVX2. Everything the pragma covers has internal linkage.
#include <toolkit/graphics/span_kernels.h>

#include <cstdint>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include <toolkit/graphics/span_kernel_bodies.h>

namespace {

struct Avx2Lanes {
    using T = __m256i;
    using Narrow = Sse2Lanes;
    static constexpr std::size_t width = 16;

    static T load(Pixel const* p) { return _mm256_loadu_si256(reinterpret_cast<__m256i const*>(p)); }
    static void store(Pixel* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static void store_aligned(Pixel* p, T v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    static T splat(Pixel v) { return _mm256_set1_epi16(std::int16_t(v)); }
    template<int K>
    static T srl(T x)
    {
        return _mm256_srli_epi16(x, K);
    }
    template<int K>
    static T sll(T x)
    {
        return _mm256_slli_epi16(x, K);
    }
    template<int K>
    static T sra(T x)
    {
        return _mm256_srai_epi16(x, K);
    }
    static T and_(T a, T b) { return _mm256_and_si256(a, b); }
    static T or_(T a, T b) { return _mm256_or_si256(a, b); }
    static T andnot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T mul_lo(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T mul_hi(T a, T b) { return _mm256_mulhi_epi16(a, b); }
    static T eq(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
    static T join(Pixel const* low, Pixel const* high)
    {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(Sse2Lanes::load(low)), Sse2Lanes::load(high), 1);
    }
    static void store_halves(Pixel* low, Pixel* high, T v)
    {
        Sse2Lanes::store(low, _mm256_castsi256_si128(v));
        Sse2Lanes::store(high, _mm256_extracti128_si256(v, 1));
    }
    // The interleave works within each 128-bit half, so the quarters go in the order 0, 2, 1, 3
    // first.
    static T double_low(T x)
    {
        T ordered = _mm256_permute4x64_epi64(x, 0xD8);
        return _mm256_unpacklo_epi16(ordered, ordered);
    }
    static T double_high(T x)
    {
        T ordered = _mm256_permute4x64_epi64(x, 0xD8);
        return _mm256_unpackhi_epi16(ordered, ordered);
    }
};

constexpr SpanKernels avx2_kernels = span_kernels_over<Avx2Lanes>();

} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

SpanKernels const& avx2_span_kernels() { return avx2_kernels; }

#endif
