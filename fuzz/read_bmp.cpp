// Arbitrary bytes as a BMP file: the reader must refuse or give a buffer whose every pixel it wrote.
#include <toolkit/graphics/bmp.h>
#include <toolkit/graphics/pixel.h>

#include <foundation/stream/blob_input_stream.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    BlobInputStream stream(Blob(std::int32_t(size), data));
    auto buffer = read_bmp(stream);
    if (!buffer)
        return 0;
    if (buffer->width <= 0 || buffer->height <= 0)
        std::abort();
    // Reading every pixel lets the sanitizers see one that was never written.
    unsigned sum = 0;
    for (int y = 0; y < buffer->height; ++y) {
        Pixel const* row = pixel_row(*buffer, y);
        for (int x = 0; x < buffer->width; ++x)
            sum += row[x];
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
