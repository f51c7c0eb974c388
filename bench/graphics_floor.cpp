// Every span operator against the memory floor: memcpy of the bytes it draws. Each operator runs
// in both of its hot forms: the grid of 64 × 64 pictures on the 480 × 640 screen (copy_span,
// against a memcpy of each picture row) and the 2× stretch of a 240 × 320 picture over the whole
// screen (scaled_span, against a memcpy of the screen). The heaviest fade level goes against
// memset as fade_128 does.
#include "compare.h"
#include "graphics_bench.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gfx_bench;

constexpr Size screen_size { screen_width, screen_height };
constexpr std::size_t screen_pixels = std::size_t(screen_width) * screen_height;

std::unique_ptr<RenderSurface> pattern(Size size, std::uint32_t seed, bool with_key)
{
    auto surface = std::make_unique<RenderSurface>(size);
    fill_pattern(*surface->target(), seed, with_key);
    return surface;
}

// A mask over the whole source whose blue channel runs through every level.
Picture gradient_mask(Size size)
{
    auto buffer = create_pixel_buffer(size.x, size.y);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x)
            pixel_row(*buffer, y)[x] = Pixel((x + y) & 31);
    }
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), u"mask")));
}

using MakeOp = std::function<std::unique_ptr<SpanOp>(Size source)>;

template<typename Op>
MakeOp make()
{
    return [](Size) { return std::make_unique<Op>(); };
}

struct Operator {
    char const* name;
    MakeOp make;
    // Pictures drawn with a key-aware operator carry the key colour.
    bool with_key;
};

std::vector<Operator> const operators {
    { "key", make<KeyCopySpanOp>(), true },
    { "quarter", make<QuarterSpanOp>(), true },
    { "half", make<HalfSpanOp>(), true },
    { "three_quarter", make<ThreeQuarterSpanOp>(), true },
    { "opaque_bit", make<OpaqueBitSpanOp>(), true },
    { "marking", make<MarkingSpanOp>(), false },
    { "alpha", [](Size) { return std::make_unique<AlphaSpanOp>(128); }, true },
    { "masked", [](Size source) { return std::make_unique<MaskedBlendSpanOp>(gradient_mask(source)); }, false },
};

// Draws once per iteration onto the same screen.
void on_screen(benchmark::State& state, std::function<void(RenderSurface&)> const& draw)
{
    auto screen = pattern(screen_size, 7, false);
    for (auto _ : state) {
        draw(*screen);
        benchmark::ClobberMemory();
    }
}

bench::Body grid_blit(Operator const& op)
{
    return [op](benchmark::State& state) {
        auto picture = pattern({ picture_side, picture_side }, 11, op.with_key);
        auto span_op = op.make(picture->size());
        auto points = grid_points();
        on_screen(state, [&](RenderSurface& screen) {
            for (Point p : points)
                picture->blit(screen, p, *span_op);
        });
    };
}

bench::Body stretch_2x(Operator const& op)
{
    return [op](benchmark::State& state) {
        auto picture = pattern({ screen_width / 2, screen_height / 2 }, 5, op.with_key);
        auto span_op = op.make(picture->size());
        on_screen(state, [&](RenderSurface& screen) { picture->stretch_blit(screen, { 0, 0 }, screen_size, *span_op); });
    };
}

// Each picture row of the grid moved with memcpy.
void grid_floor(benchmark::State& state)
{
    std::vector<Pixel> screen(screen_pixels, 1);
    std::vector<Pixel> picture(std::size_t(picture_side) * picture_side, 2);
    auto points = grid_points();
    for (auto _ : state) {
        for (Point p : points) {
            for (int y = 0; y < picture_side; ++y) {
                std::memcpy(&screen[std::size_t(p.y + y) * screen_width + std::size_t(p.x)],
                    &picture[std::size_t(y) * picture_side], picture_side * sizeof(Pixel));
            }
        }
        benchmark::ClobberMemory();
    }
}

void screen_floor(benchmark::State& state)
{
    std::vector<Pixel> from(screen_pixels, 3), to(screen_pixels, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), screen_pixels * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}

void screen_memset(benchmark::State& state)
{
    std::vector<Pixel> screen(screen_pixels, 0);
    for (auto _ : state) {
        std::memset(screen.data(), 0x12, screen_pixels * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}

// Level 176 is index 11, the level function with the most terms.
void fade_176(benchmark::State& state)
{
    FadeFillOp fade(176);
    on_screen(state, [&](RenderSurface& screen) { screen.fill({ 0, 0 }, screen_size, fade); });
}

bool register_floor_pairs()
{
    for (auto const& op : operators) {
        std::string name = op.name;
        // The grid pairs of key, half, alpha and masked are in graphics_ops.cpp.
        if (name != "key" && name != "half" && name != "alpha" && name != "masked")
            bench::compare("blit_" + name + "_vs_memcpy", grid_blit(op), grid_floor);
        bench::compare("stretch_2x_" + name + "_vs_memcpy", stretch_2x(op), screen_floor);
    }
    bench::compare("fade_176_vs_memset", fade_176, screen_memset);
    return true;
}

bool const registered = register_floor_pairs();

} // namespace
