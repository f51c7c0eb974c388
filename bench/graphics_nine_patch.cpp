// A 200 × 80 message bubble from a 24 × 24 picture (borders of 8, a tile of 8) against the nine
// pixman composites of the same rectangles, each tiling its part of the picture.
#include "compare.h"
#include "graphics_bench.h"

#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>

#include <array>
#include <memory>

namespace {

using namespace gfx_bench;

constexpr int side = 24;
constexpr int border = 8;
constexpr Size bubble { 200, 80 };
constexpr Point at { 100, 200 };

std::unique_ptr<PixelBuffer> bubble_pixels()
{
    auto buffer = create_pixel_buffer(side, side);
    fill_pattern(*buffer, 3, false);
    return buffer;
}

void ours_nine_patch(benchmark::State& state)
{
    Picture whole(PictureSourceHandle(std::make_unique<PictureSource>(bubble_pixels(), u"bubble")));
    Picture picture(whole, { 0, 0 }, { border, border }, { side - border, side - border }, { side, side }, false, 0);
    RenderSurface screen({ screen_width, screen_height });
    CopySpanOp op;
    for (auto _ : state) {
        picture.draw(screen, at, bubble, op);
        benchmark::ClobberMemory();
    }
}

#ifdef PARVELA_BENCH_PIXMAN

void pixman_nine_patch(benchmark::State& state)
{
    auto pixels = bubble_pixels();
    PixmanImage picture(*pixels);
    PixmanImage screen(PIXMAN_r5g6b5, screen_width, screen_height, 2);

    // Per axis: the source start and length of each part, and its destination start and length.
    struct Part {
        int source, source_length, destination, destination_length;
    };
    auto parts = [](int position, int size) {
        int middle = size - 2 * border;
        return std::array<Part, 3> { Part { 0, border, position, border },
            Part { border, side - 2 * border, position + border, middle },
            Part { side - border, border, position + size - border, border } };
    };
    auto columns = parts(at.x, bubble.x);
    auto rows = parts(at.y, bubble.y);

    // Nine images over the parts of the picture's bits, repeating, so each part is one composite.
    std::vector<pixman_image_t*> images;
    for (auto const& row : rows) {
        for (auto const& column : columns) {
            auto* bits = reinterpret_cast<std::uint32_t*>(picture.row(row.source) + column.source * 2);
            pixman_image_t* part = pixman_image_create_bits(
                PIXMAN_r5g6b5, column.source_length, row.source_length, bits, picture.stride());
            pixman_image_set_repeat(part, PIXMAN_REPEAT_NORMAL);
            images.push_back(part);
        }
    }
    for (auto _ : state) {
        std::size_t i = 0;
        for (auto const& row : rows) {
            for (auto const& column : columns) {
                pixman_image_composite32(PIXMAN_OP_SRC, images[i++], nullptr, screen.get(), 0, 0, 0, 0,
                    column.destination, row.destination, column.destination_length, row.destination_length);
            }
        }
        benchmark::ClobberMemory();
    }
    for (auto* image : images)
        pixman_image_unref(image);
}

bench::Comparison const nine_patch("nine_patch", ours_nine_patch, pixman_nine_patch);

#endif

} // namespace
