// Arbitrary points, sizes, zooms and clips drawn as nine-patches on small surfaces: nothing may be
// read outside the source or written outside the destination's rows.
#include "fuzz_input.h"

#include <toolkit/graphics/masked_blend_span_op.h>
#include <toolkit/graphics/nine_patch.h>
#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>

#include <device/display.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Mostly small values, sometimes any value at all.
Point next_point(fuzz::Input& in)
{
    std::int32_t x = in.next_int(64, -32);
    return { x, in.next_int(64, -32) };
}

std::unique_ptr<PixelBuffer> numbered(int width, int height)
{
    auto buffer = create_pixel_buffer(width, height);
    if (!buffer)
        std::abort();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel_row(*buffer, y)[x] = Pixel(y * 64 + x);
    }
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Padded rows: a write past a row's end lands in guard pixels that are checked below.
    device::set_pixel_buffer_padding(1);
    fuzz::Input in(data, size);
    int source_width = 1 + in.next_byte() % 16;
    int source_height = 1 + in.next_byte() % 16;
    int target_width = 1 + in.next_byte() % 32;
    int target_height = 1 + in.next_byte() % 32;
    auto target = numbered(target_width, target_height);
    Picture whole(PictureSourceHandle(std::make_unique<PictureSource>(numbered(source_width, source_height), u"fuzz")));

    NinePatchPoints points { next_point(in), next_point(in), next_point(in), next_point(in) };
    Point position = next_point(in);
    Size drawn = next_point(in);
    Point clip_origin = next_point(in);
    Point clip_end = next_point(in);
    int zoom = in.next_byte() % 40 - 4;
    int which = in.next_byte() % 4;

    CopySpanOp copy;
    KeyCopySpanOp key;
    AlphaSpanOp half(128);
    MaskedBlendSpanOp masked(whole);
    SpanOp const* ops[] = { &copy, &key, &half, &masked };
    SpanOp const& op = *ops[which];

    // A view keeps whatever clip it is given; the drawing must hold it to the buffer.
    RenderSurface view(*target, clip_origin, clip_end);
    draw_nine_patch(*whole.source().buffer(), view, position, drawn, points, zoom, op);
    Picture picture(whole, points.source_origin, points.border_start, points.border_end, points.source_end, false, zoom);
    picture.draw(view, position, drawn, op);

    if (!device::pixel_buffer_padding_intact(*target))
        std::abort();
    return 0;
}
