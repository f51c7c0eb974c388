#include <toolkit/graphics/fill_ops.h>

#include <toolkit/graphics/span_kernels.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Runs `word` over a run: a lone pixel when the run starts on the second half of a 32-bit word,
// then whole words (two pixels each), then a lone pixel when one is left. Words are moved with
// memcpy, never stored through a 16-bit pointer cast.
template<typename Word>
inline void for_each_word(Pixel* first, Pixel* last, Word word)
{
    if (first == last)
        return;
    if (reinterpret_cast<std::uintptr_t>(first) & 2) {
        *first = Pixel(word(std::uint32_t(*first)));
        ++first;
    }
    std::size_t words = std::size_t(last - first) / 2;
    for (std::size_t i = 0; i < words; ++i, first += 2) {
        std::uint32_t value;
        std::memcpy(&value, first, sizeof value);
        value = word(value);
        std::memcpy(first, &value, sizeof value);
    }
    if (first != last)
        *first = Pixel(word(std::uint32_t(*first)));
}

constexpr std::uint32_t doubled(Pixel mask) { return std::uint32_t(mask) | std::uint32_t(mask) << 16; }

constexpr std::uint32_t half(std::uint32_t x) { return (x >> 1) & doubled(half_mask); }
constexpr std::uint32_t quarter(std::uint32_t x) { return (x >> 2) & doubled(quarter_mask); }
constexpr std::uint32_t eighth(std::uint32_t x) { return (x >> 3) & doubled(eighth_mask); }
constexpr std::uint32_t sixteenth(std::uint32_t x) { return (x >> 4) & doubled(sixteenth_mask); }
// Red + 1, green + 3, blue + 1, in each half.
constexpr std::uint32_t lift = doubled(sixteenth_mask);

// The level functions. No term borrows or carries out of its channel, so the two halves of a
// word never disturb each other.
template<int Index>
constexpr std::uint32_t fade_word(std::uint32_t x)
{
    if constexpr (Index == 0)
        return 0;
    else if constexpr (Index == 1)
        return sixteenth(x);
    else if constexpr (Index == 2)
        return eighth(x);
    else if constexpr (Index == 3)
        return quarter(x) - sixteenth(x);
    else if constexpr (Index == 4)
        return quarter(x);
    else if constexpr (Index == 5)
        return quarter(x) + sixteenth(x) + lift;
    else if constexpr (Index == 6)
        return half(x) - eighth(x);
    else if constexpr (Index == 7)
        return half(x) - sixteenth(x);
    else if constexpr (Index == 8)
        return half(x);
    else if constexpr (Index == 9)
        return half(x) + sixteenth(x) + lift;
    else if constexpr (Index == 10)
        return half(x) + eighth(x) + lift;
    else if constexpr (Index == 11)
        return half(x) + eighth(x) + sixteenth(x) + lift;
    else if constexpr (Index == 12)
        return x - quarter(x);
    else if constexpr (Index == 13)
        return x - quarter(x) + sixteenth(x);
    else if constexpr (Index == 14)
        return x - eighth(x);
    else if constexpr (Index == 15)
        return x - sixteenth(x);
    else
        return x;
}

template<int Index>
void fade_run(Pixel* first, Pixel* last)
{
    if constexpr (Index == 16)
        return;
    else
        for_each_word(first, last, fade_word<Index>);
}

using FadeFunction = void (*)(Pixel*, Pixel*);

template<std::size_t... Index>
constexpr auto make_fade_table(std::index_sequence<Index...>)
{
    return std::array<FadeFunction, sizeof...(Index)> { &fade_run<int(Index)>... };
}

constexpr auto fade_table = make_fade_table(std::make_index_sequence<17>());

} // namespace

void SolidFillOp::apply(Pixel* first, Pixel* last) const
{
    if (first == last)
        return;
    // A colour made of two equal bytes (black, white, ...) is a byte fill, which the library does
    // with the widest stores the processor has.
    auto const low_byte = std::uint8_t(m_colour);
    if (low_byte == m_colour >> 8) {
        std::memset(first, low_byte, std::size_t(last - first) * sizeof(Pixel));
        return;
    }
    if (SpanKernels const* kernels = active_span_kernels()) {
        kernels->solid_fill(first, std::size_t(last - first), m_colour);
        return;
    }
    std::uint32_t doubled_colour = m_doubled;
    auto colour_word = [doubled_colour](std::uint32_t) { return doubled_colour; };
    // Long runs: lone pixels up to a 16-byte boundary, then 64 bytes a turn in 8-byte stores,
    // which the compiler joins into aligned 16-byte ones.
    constexpr std::ptrdiff_t block_pixels = 32;
    if (last - first >= 2 * block_pixels) {
        Pixel const colour = m_colour;
        while (reinterpret_cast<std::uintptr_t>(first) % 16 != 0)
            *first++ = colour;
        std::uint64_t quad = std::uint64_t(doubled_colour) << 32 | doubled_colour;
        for (; last - first >= block_pixels; first += block_pixels) {
            for (int i = 0; i < block_pixels; i += 4)
                std::memcpy(first + i, &quad, sizeof quad);
        }
    }
    for_each_word(first, last, colour_word);
}

FadeFillOp::FadeFillOp(int level)
    : m_index(int(std::clamp<std::int64_t>((std::int64_t(level) + 8) / 16, 0, 16)))
{
}

void FadeFillOp::apply(Pixel* first, Pixel* last) const
{
    if (SpanKernels const* kernels = active_span_kernels())
        kernels->fade[std::size_t(m_index)](first, std::size_t(last - first));
    else
        fade_table[std::size_t(m_index)](first, last);
}
