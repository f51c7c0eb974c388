// The span and fill operators on a 480 × 640 screen against pixman doing the same job, and against
// the plain memory cost of the same bytes.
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

namespace {

using namespace gfx_bench;

constexpr std::size_t screen_bytes = std::size_t(screen_width) * screen_height * 2;

std::unique_ptr<RenderSurface> pattern_surface(Size size, std::uint32_t seed, bool with_key = false)
{
    auto surface = std::make_unique<RenderSurface>(size);
    fill_pattern(*surface->target(), seed, with_key);
    return surface;
}

std::unique_ptr<RenderSurface> screen_surface() { return pattern_surface({ screen_width, screen_height }, 7); }

// The 64 × 64 picture the blits draw.
std::unique_ptr<RenderSurface> picture_surface(bool with_key)
{
    return pattern_surface({ picture_side, picture_side }, 11, with_key);
}

// The screen and half of it, the sources of the copy and of the 2× stretch.
std::unique_ptr<RenderSurface> full_source() { return pattern_surface({ screen_width, screen_height }, 5); }
std::unique_ptr<RenderSurface> half_source() { return pattern_surface({ screen_width / 2, screen_height / 2 }, 5); }

// Runs `draw` once per iteration over a fresh screen.
void run_on_screen(benchmark::State& state, std::function<void(RenderSurface&)> const& draw)
{
    auto screen = screen_surface();
    for (auto _ : state) {
        draw(*screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(screen_bytes));
}

// The ours side of a grid of 64 × 64 blits through the operator.
bench::Body grid_blit(std::function<std::unique_ptr<SpanOp>()> make_op, bool with_key)
{
    return [make_op, with_key](benchmark::State& state) {
        auto picture = picture_surface(with_key);
        auto op = make_op();
        auto points = grid_points();
        run_on_screen(state, [&](RenderSurface& screen) {
            for (Point p : points)
                picture->blit(screen, p, *op);
        });
    };
}

// The plain cost of the grid: each picture row moved with memcpy.
void grid_memcpy(benchmark::State& state)
{
    std::vector<Pixel> screen(std::size_t(screen_width) * screen_height, 1);
    std::vector<Pixel> picture(std::size_t(picture_side) * picture_side, 2);
    auto points = grid_points();
    for (auto _ : state) {
        for (Point p : points) {
            for (int y = 0; y < picture_side; ++y)
                std::memcpy(&screen[std::size_t(p.y + y) * screen_width + std::size_t(p.x)],
                    &picture[std::size_t(y) * picture_side], picture_side * 2);
        }
        benchmark::ClobberMemory();
    }
}

void whole_screen_memset(benchmark::State& state)
{
    std::vector<unsigned char> screen(screen_bytes, 0);
    for (auto _ : state) {
        std::memset(screen.data(), 0x12, screen.size());
        benchmark::ClobberMemory();
    }
}

void whole_screen_memcpy(benchmark::State& state)
{
    std::vector<unsigned char> from(screen_bytes, 3), to(screen_bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
}

// A 64 × 64 mask whose blue channel runs through every level.
Picture gradient_mask()
{
    auto buffer = create_pixel_buffer(picture_side, picture_side);
    for (int y = 0; y < picture_side; ++y) {
        for (int x = 0; x < picture_side; ++x)
            pixel_row(*buffer, y)[x] = Pixel((x + y) & 31);
    }
    return Picture(PictureSourceHandle(std::make_unique<PictureSource>(std::move(buffer), u"mask")));
}

void ours_fill(benchmark::State& state, Pixel colour)
{
    SolidFillOp op(colour);
    run_on_screen(state, [&](RenderSurface& screen) { screen.fill({ 0, 0 }, { screen_width, screen_height }, op); });
}

// A colour of two different bytes, and black, whose bytes match.
void ours_fill_solid(benchmark::State& state) { ours_fill(state, 0x1234); }
void ours_fill_black(benchmark::State& state) { ours_fill(state, 0x0000); }

void ours_fade(benchmark::State& state)
{
    FadeFillOp op(128);
    run_on_screen(state, [&](RenderSurface& screen) { screen.fill({ 0, 0 }, { screen_width, screen_height }, op); });
}

void ours_blit_copy(benchmark::State& state)
{
    auto source = full_source();
    CopySpanOp op;
    run_on_screen(state, [&](RenderSurface& screen) { source->blit(screen, { 0, 0 }, op); });
}

void ours_stretch_2x(benchmark::State& state)
{
    auto source = half_source();
    CopySpanOp op;
    run_on_screen(
        state, [&](RenderSurface& screen) { source->stretch_blit(screen, { 0, 0 }, { screen_width, screen_height }, op); });
}

bench::Body const ours_blit_key = grid_blit([] { return std::make_unique<KeyCopySpanOp>(); }, true);
bench::Body const ours_blit_half = grid_blit([] { return std::make_unique<HalfSpanOp>(); }, true);
bench::Body const ours_blit_alpha = grid_blit([] { return std::make_unique<AlphaSpanOp>(128); }, true);
bench::Body const ours_blit_masked = grid_blit([] { return std::make_unique<MaskedBlendSpanOp>(gradient_mask()); }, false);

#ifdef PARVELA_BENCH_PIXMAN

std::unique_ptr<PixmanImage> pixman_screen()
{
    auto screen = screen_surface();
    return std::make_unique<PixmanImage>(*screen->target());
}

void pixman_fill(benchmark::State& state, pixman_color_t colour)
{
    auto screen = pixman_screen();
    pixman_rectangle16_t whole { 0, 0, screen_width, screen_height };
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, screen->get(), &colour, 1, &whole);
        benchmark::ClobberMemory();
    }
}

// The same pixels as ours: 0x1234 and 0x0000 in r5g6b5.
void pixman_fill_solid(benchmark::State& state) { pixman_fill(state, { 0x1000, 0x4600, 0xA000, 0xFFFF }); }
void pixman_fill_black(benchmark::State& state) { pixman_fill(state, { 0, 0, 0, 0xFFFF }); }

// One composite of the source over the whole screen per iteration.
void pixman_whole_screen(benchmark::State& state, pixman_op_t op, pixman_image_t* source)
{
    auto screen = pixman_screen();
    for (auto _ : state) {
        pixman_image_composite32(op, source, nullptr, screen->get(), 0, 0, 0, 0, 0, 0, screen_width, screen_height);
        benchmark::ClobberMemory();
    }
}

void pixman_fade(benchmark::State& state)
{
    PixmanSolid black(0, 0, 0, 0x8000);
    pixman_whole_screen(state, PIXMAN_OP_OVER, black.get());
}

void pixman_blit_copy(benchmark::State& state)
{
    PixmanImage source(*full_source()->target());
    pixman_whole_screen(state, PIXMAN_OP_SRC, source.get());
}

void pixman_stretch_2x(benchmark::State& state)
{
    PixmanImage source(*half_source()->target());
    pixman_transform_t half;
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(source.get(), &half);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_whole_screen(state, PIXMAN_OP_SRC, source.get());
}

// OVER of the same picture through a mask at every grid point.
void pixman_grid_over(benchmark::State& state, pixman_image_t* mask, bool with_key)
{
    auto screen = pixman_screen();
    PixmanImage picture(*picture_surface(with_key)->target());
    auto points = grid_points();
    for (auto _ : state) {
        for (Point p : points) {
            pixman_image_composite32(PIXMAN_OP_OVER, picture.get(), mask, screen->get(), 0, 0, 0, 0, p.x, p.y,
                picture_side, picture_side);
        }
        benchmark::ClobberMemory();
    }
}

// An a8 mask: opaque except where the picture has the key colour.
void pixman_blit_key(benchmark::State& state)
{
    auto picture_pixels = picture_surface(true);
    PixmanImage mask(PIXMAN_a8, picture_side, picture_side, 1);
    for (int y = 0; y < picture_side; ++y) {
        for (int x = 0; x < picture_side; ++x)
            mask.row(y)[x] = pixel_row(*picture_pixels->target(), y)[x] == key_colour ? 0 : 0xFF;
    }
    pixman_grid_over(state, mask.get(), true);
}

void pixman_blit_half(benchmark::State& state)
{
    PixmanSolid half(0, 0, 0, 0x8000);
    pixman_grid_over(state, half.get(), true);
}

void pixman_blit_masked(benchmark::State& state)
{
    PixmanImage mask(PIXMAN_a8, picture_side, picture_side, 1);
    for (int y = 0; y < picture_side; ++y) {
        for (int x = 0; x < picture_side; ++x)
            mask.row(y)[x] = std::uint8_t(((x + y) & 31) * 255 / 31);
    }
    pixman_grid_over(state, mask.get(), false);
}

bench::Comparison const fill_solid("fill_solid", ours_fill_solid, pixman_fill_solid);
bench::Comparison const fill_black("fill_black", ours_fill_black, pixman_fill_black);
bench::Comparison const blit_copy("blit_copy", ours_blit_copy, pixman_blit_copy);
// The colour-key, constant-alpha, mask and fade operators against pixman compositing through
// true alpha: other and heavier work, named so that no one reads these as like for like.
bench::Comparison const blit_key("blit_key_vs_pixman_alpha", ours_blit_key, pixman_blit_key);
bench::Comparison const blit_half("blit_half_vs_pixman_alpha", ours_blit_half, pixman_blit_half);
bench::Comparison const blit_alpha("blit_alpha_vs_pixman_alpha", ours_blit_alpha, pixman_blit_half);
bench::Comparison const blit_masked("blit_masked_vs_pixman_alpha", ours_blit_masked, pixman_blit_masked);
bench::Comparison const stretch_2x("stretch_2x", ours_stretch_2x, pixman_stretch_2x);
bench::Comparison const fade_128("fade_128_vs_pixman_alpha", ours_fade, pixman_fade);

#endif

bench::Comparison const fill_solid_vs_memset("fill_solid_vs_memset", ours_fill_solid, whole_screen_memset);
bench::Comparison const blit_copy_vs_memcpy("blit_copy_vs_memcpy", ours_blit_copy, whole_screen_memcpy);
bench::Comparison const blit_key_vs_memcpy("blit_key_vs_memcpy", ours_blit_key, grid_memcpy);
bench::Comparison const blit_half_vs_memcpy("blit_half_vs_memcpy", ours_blit_half, grid_memcpy);
bench::Comparison const blit_alpha_vs_memcpy("blit_alpha_vs_memcpy", ours_blit_alpha, grid_memcpy);
bench::Comparison const blit_masked_vs_memcpy("blit_masked_vs_memcpy", ours_blit_masked, grid_memcpy);
bench::Comparison const stretch_2x_vs_memcpy("stretch_2x_vs_memcpy", ours_stretch_2x, whole_screen_memcpy);
bench::Comparison const fade_128_vs_memset("fade_128_vs_memset", ours_fade, whole_screen_memset);

} // namespace
