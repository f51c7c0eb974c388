// One frame of each kind of screen transition on a 480 × 640 screen (scale at p = 0.5, pop at
// 2/3, a slide from the right at 0.5, the flip at 0.25), against plain loops that apply the same
// pixel rules to the same pictures: memcpy for the plain rows, a key-skipping copy for the
// picture coming in, nearest-neighbour stepping for the scaled and turning ones.
#include "compare.h"
#include "graphics_bench.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/screen_transition.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace gfx_bench;

constexpr int W = screen_width;
constexpr int H = screen_height;

struct Kind {
    char16_t const* name;
    double p;
};
constexpr Kind kinds[] = { { u"scale", 0.5 }, { u"pop", 2.0 / 3.0 }, { u"right", 0.5 }, { u"flip", 0.25 } };

std::unique_ptr<RenderSurface> pattern(std::uint32_t seed, bool with_key)
{
    auto surface = std::make_unique<RenderSurface>(Size { W, H });
    fill_pattern(*surface->target(), seed, with_key);
    return surface;
}

void ours(benchmark::State& state)
{
    std::vector<std::unique_ptr<ScreenTransition>> transitions;
    for (auto const& kind : kinds) {
        auto first = pattern(3, false);
        auto second = pattern(9, true);
        auto transition = create_transition(kind.name)->clone();
        transition->start(first.get(), 1, second.get());
        transition->advance(kind.p / (transition->speed() * 5.0));
        transitions.push_back(std::move(transition));
    }
    RenderSurface screen({ W, H });
    for (auto _ : state) {
        for (auto& transition : transitions)
            transition->draw(screen, { 0, 0 });
        benchmark::ClobberMemory();
    }
}

// The plain program's pictures: packed rows in vectors.
using Image = std::vector<Pixel>;

Image pattern_image(std::uint32_t seed, bool with_key)
{
    auto surface = pattern(seed, with_key);
    Image image(std::size_t(W) * H);
    for (int y = 0; y < H; ++y)
        std::memcpy(&image[std::size_t(y) * W], pixel_row(*surface->target(), y), W * 2);
    return image;
}

void copy_image(Image& to, Image const& from) { std::memcpy(to.data(), from.data(), to.size() * 2); }

// The picture scaled by s about the screen's centre, key-coloured pixels left out.
void stretch_keyed(Image& to, Image const& from, double s)
{
    int const w = int(W * s), h = int(H * s);
    if (w <= 0 || h <= 0)
        return;
    int const ox = int((W - w) * 0.5), oy = int((H - h) * 0.5);
    std::int64_t const step_x = std::int64_t(W) * 1024 / w, step_y = std::int64_t(H) * 1024 / h;
    int const x0 = std::max(0, ox), x1 = std::min(W, ox + w);
    int const y0 = std::max(0, oy), y1 = std::min(H, oy + h);
    for (int y = y0; y < y1; ++y) {
        Pixel const* source = &from[std::size_t(((y - oy) * step_y) >> 10) * W];
        Pixel* out = &to[std::size_t(y) * W];
        std::int64_t position = (x0 - ox) * step_x;
        for (int x = x0; x < x1; ++x, position += step_x) {
            Pixel const pixel = source[position >> 10];
            if (pixel != key_colour)
                out[x] = pixel;
        }
    }
}

// Half of each picture side by side: the first's right half copied, the second's left half
// without its key colour.
void slide_half(Image& to, Image const& first, Image const& second)
{
    int const half = W / 2;
    for (int y = 0; y < H; ++y) {
        Pixel* out = &to[std::size_t(y) * W];
        std::memcpy(out, &first[std::size_t(y) * W + half], std::size_t(half) * 2);
        Pixel const* in = &second[std::size_t(y) * W];
        for (int x = 0; x < W - half; ++x) {
            if (in[x] != key_colour)
                out[half + x] = in[x];
        }
    }
}

// The first picture turned by a quarter of a half turn, in perspective, as a plain program
// computes it: the two edges projected, then each row stepped through the picture.
void flip_quarter(Image& to, Image const& from)
{
    double const pi = 3.14159265358979323846, angle = pi * 0.25;
    double const unit = H / 2, half_height = H * 0.5 / unit;
    double const lx = -(W / 2) / unit, rx = (W - W / 2) / unit;
    double const cy = half_height * std::cos(angle), cz = half_height * std::sin(angle);
    auto sx = [&](double x, double z) { return H * x / z + W * 0.5; };
    auto sy = [&](double y, double z) { return H * y / z + H * 0.5; };
    // Top edge (nearer) to bottom edge (further).
    double const top_z = 2.0 - cz, bottom_z = 2.0 + cz;
    double const top_y = sy(-cy, top_z), bottom_y = sy(cy, bottom_z);
    double const rows = bottom_y - top_y;
    double left = sx(lx, top_z), right = sx(rx, top_z);
    double const left_step = (sx(lx, bottom_z) - left) / rows, right_step = (sx(rx, bottom_z) - right) / rows;
    double n = 0.0, w = 1.0 / top_z;
    double const n_step = (1.0 / bottom_z) / rows, w_step = (1.0 / bottom_z - w) / rows;
    for (double y = top_y; y < bottom_y; y += 1.0, left += left_step, right += right_step, n += n_step, w += w_step) {
        int const row = int(y);
        if (row < 0 || row >= H)
            continue;
        double const du = 1.0 / (right - left);
        int x0 = int(left), x1 = std::min(int(right), W);
        double u = 0.0;
        if (x0 < 0) {
            u = -x0 * du;
            x0 = 0;
        }
        if (x0 >= x1)
            continue;
        int const source_row = std::clamp(int(H * (n / w)), 0, H - 1);
        Pixel const* source = &from[std::size_t(source_row) * W];
        Pixel* out = &to[std::size_t(row) * W];
        int position = int(W * u * 1024.0);
        int const step = int(W * du * 1024.0);
        for (int x = x0; x < x1; ++x, position += step)
            out[x] = source[position >> 10];
    }
}

void reference(benchmark::State& state)
{
    Image const first = pattern_image(3, false);
    Image const second = pattern_image(9, true);
    Image screen(std::size_t(W) * H, 0);
    double const pop = 1.0 - std::cos(1.5 * 3.14159265358979323846 * (2.0 / 3.0)) / (1.0 + 1.5 * 3.14159265358979323846 * (2.0 / 3.0));
    for (auto _ : state) {
        copy_image(screen, first);
        stretch_keyed(screen, second, 0.25);
        copy_image(screen, first);
        stretch_keyed(screen, second, pop);
        slide_half(screen, first, second);
        flip_quarter(screen, first);
        benchmark::ClobberMemory();
    }
}

bench::Comparison const transition_frame("transition_frame", ours, reference);

} // namespace
