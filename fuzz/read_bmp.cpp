// Arbitrary bytes as a BMP file: the reader must refuse, or give a picture of a valid size whose
// every pixel comes from the file. Each input is read twice into buffers that start out in two
// different colours: a pixel the reader never wrote keeps its start colour and differs.
#include <toolkit/graphics/bmp.h>
#include <toolkit/graphics/pixel.h>

#include <foundation/stream/blob_input_stream.h>

#include <device/display.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<PixelBuffer> read_into(std::uint8_t const* data, std::size_t size, std::uint16_t start)
{
    device::set_pixel_buffer_fill(start);
    BlobInputStream stream(Blob(std::int32_t(size), data));
    return read_bmp(stream);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    auto first = read_into(data, size, 0x0000);
    auto second = read_into(data, size, 0xFFFF);
    if (!first != !second)
        std::abort();
    if (!first)
        return 0;
    if (first->width <= 0 || first->height <= 0 || first->width != second->width || first->height != second->height)
        std::abort();
    for (int y = 0; y < first->height; ++y) {
        if (std::memcmp(pixel_row(*first, y), pixel_row(*second, y), std::size_t(first->width) * sizeof(Pixel)) != 0)
            std::abort();
    }
    return 0;
}
