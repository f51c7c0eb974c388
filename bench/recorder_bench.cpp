// Recording one 480 × 640 frame (a rendered form, pen up) into the archive against what a plain
// program does with the same bytes: the 70-byte BMP header and the rows bottom-up in one buffer,
// raw deflate (window bits -15, memory level 8, default level) and crc32 over it, and one write
// of the compressed bytes to a file in the same folder.
#include "bench_device.h"
#include "compare.h"
#include "graphics_bench.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/font.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/recorder/frame_recorder.h>
#include <toolkit/recorder/write_bmp.h>

#include <device/control.h>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gfx_bench;

// A form as the program draws one: a title bar, list rows with two lines of text each, a photo
// and a soft-key bar.
std::unique_ptr<RenderSurface> rendered_form()
{
    auto surface = std::make_unique<RenderSurface>(Size { screen_width, screen_height });
    surface->fill({ 0, 0 }, { screen_width, screen_height }, SolidFillOp(rgb_pixel(244, 244, 240)));
    surface->fill({ 0, 0 }, { screen_width, 48 }, SolidFillOp(rgb_pixel(32, 64, 128)));
    Font const title = get_font(FontDesc(u"Tahoma", 14, 1));
    Font const body = get_font(FontDesc(u"Tahoma", 10, 1));
    title.draw(*surface, Colour { 255, 255, 255, 255 }, u"Messages", { 12, 8 }, { 300, 32 }, align_left, 0, false);
    // Nine rows, 60 pixels apart and 58 high, leave a two-pixel gap between neighbours. The last
    // starts at 56 + 8 * 60 = 536 and ends at 594, just above the soft-key bar that begins at 600
    // on a 640-pixel screen.
    for (int row = 0; row < 9; ++row) {
        int const top = 56 + row * 60;
        surface->fill({ 0, top }, { screen_width, 58 },
            SolidFillOp(row % 2 ? rgb_pixel(255, 255, 255) : rgb_pixel(232, 238, 246)));
        // The red part peaks at 30 * 8 = 240, so the cast to eight bits loses nothing.
        surface->fill({ 8, top + 6 }, { 46, 46 }, SolidFillOp(rgb_pixel(uint8_t(30 * row), 120, 200)));
        std::u16string const name = u"Contact " + std::u16string(1, char16_t(u'A' + row));
        body.draw(*surface, Colour { 16, 16, 16, 255 }, name, { 64, top + 4 }, { 400, body.height() }, align_left, 0,
            false);
        body.draw(*surface, Colour { 96, 96, 96, 255 }, u"See you at the station at 9, and bring the tickets!",
            { 64, top + 30 }, { 400, body.height() }, align_left, 0, true);
    }
    // Drawn after the rows because it lies over the first two: it covers y 62 to 133, while row 0
    // ends at 114 and row 1 starts at 116.
    auto photo = std::make_unique<RenderSurface>(Size { 96, 72 });
    fill_pattern(*photo->target(), 7, false);
    photo->blit(*surface, { 372, 62 }, CopySpanOp());
    surface->fill({ 0, screen_height - 40 }, { screen_width, 40 }, SolidFillOp(rgb_pixel(32, 32, 32)));
    body.draw(*surface, Colour { 255, 255, 255, 255 }, u"New", { 16, screen_height - 32 }, { 100, 24 }, align_left, 0,
        false);
    body.draw(*surface, Colour { 255, 255, 255, 255 }, u"Menu", { 380, screen_height - 32 }, { 100, 24 }, align_left,
        0, false);
    return surface;
}

// Phone, form and recorder are set up before the loop, so the timed part is record_frame alone,
// called on one recorder with an unchanged picture. back_buffer refers into form, which therefore
// has to stay in scope throughout.
void ours(benchmark::State& state)
{
    bench::BenchPhone const phone;
    auto const form = rendered_form();
    PixelBuffer& back_buffer = *form->target();
    auto marker = create_pixel_buffer(32, 32);
    FrameRecorder recorder(std::move(marker), u"/Temp/Parvela.exe.zip");
    for (auto _ : state)
        recorder.record_frame(back_buffer);
}

// The file is opened once, outside the timing, and each iteration appends its compressed frame
// after the previous one.
void reference(benchmark::State& state)
{
    bench::BenchPhone const phone;
    auto const form = rendered_form();
    PixelBuffer& back_buffer = *form->target();
    std::string const path = device::host_path(u"\\Temp\\reference.deflate");
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        std::abort();
    int const row_bytes = 2 * back_buffer.width;
    int const stride = bmp_stride(back_buffer.width);
    // Zero-filled, so any padding between row_bytes and stride stays zero, as the row copies below
    // never touch it. At 480 × 640 the rows take 960 * 640 = 614,400 bytes after the header.
    std::vector<std::uint8_t> bytes(std::size_t(bmp_header_size + stride * back_buffer.height));
    std::vector<std::uint8_t> compressed;
    for (auto _ : state) {
        bmp_header(back_buffer.width, back_buffer.height, bytes.data());
        for (int y = 0; y < back_buffer.height; ++y) {
            // Row y = 0 lands last in the buffer and y = 639 directly after the header.
            std::uint8_t* row = bytes.data() + bmp_header_size + std::size_t(stride) * std::size_t(back_buffer.height - 1 - y);
            std::memcpy(row, pixel_row(back_buffer, y), std::size_t(row_bytes));
        }
        z_stream stream {};
        // A new stream for each frame, so no frame depends on the data of an earlier one. The
        // negative window bits leave out the zlib header and trailer.
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            std::abort();
        // deflateBound gives the worst-case size, which lets a single Z_FINISH call reach
        // Z_STREAM_END.
        compressed.resize(deflateBound(&stream, uLong(bytes.size())));
        stream.next_in = bytes.data();
        stream.avail_in = uInt(bytes.size());
        stream.next_out = compressed.data();
        stream.avail_out = uInt(compressed.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            std::abort();
        // avail_out is the space left over, so the difference is what deflate produced; the vector
        // itself keeps its worst-case length.
        std::size_t const size = compressed.size() - stream.avail_out;
        deflateEnd(&stream);
        // The checksum covers the uncompressed bytes, as a ZIP entry's does.
        uLong const crc = crc32(crc32(0, nullptr, 0), bytes.data(), uInt(bytes.size()));
        benchmark::DoNotOptimize(crc);
        if (::write(fd, compressed.data(), size) != ssize_t(size))
            std::abort();
    }
    ::close(fd);
}

bench::Comparison record_frame("record_frame", ours, reference);

} // namespace
