#include <toolkit/graphics/bmp.h>

#include <toolkit/graphics/pixel.h>

#include <cstring>

namespace {

constexpr int file_header_size = 14;
constexpr int info_header_size = 40;

// Reads until n bytes or the end; gives the bytes read.
int read_fully(InputStream& stream, void* buffer, int n)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (total < n) {
        int got = stream.read(bytes + total, n - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

bool skip_fully(InputStream& stream, std::int64_t n)
{
    while (n > 0) {
        int step = n > 0x40000000 ? 0x40000000 : int(n);
        int moved = stream.skip(step);
        if (moved <= 0)
            return false;
        n -= moved;
    }
    return true;
}

std::uint32_t u16_at(unsigned char const* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

std::uint32_t u32_at(unsigned char const* p) { return u16_at(p) | u16_at(p + 2) << 16; }

std::int32_t i32_at(unsigned char const* p) { return std::int32_t(u32_at(p)); }

} // namespace

std::unique_ptr<PixelBuffer> read_bmp(InputStream& stream)
{
    unsigned char file_header[file_header_size] = {};
    unsigned char info_header[info_header_size] = {};
    int header_bytes = read_fully(stream, file_header, file_header_size);
    header_bytes += read_fully(stream, info_header, info_header_size);
    if (u16_at(info_header + 14) != 16)
        return nullptr;

    // An offset inside the headers is not a step back: the rows then follow the headers.
    std::int64_t offset = u32_at(file_header + 10);
    if (offset > header_bytes && !skip_fully(stream, offset - header_bytes))
        return nullptr;

    std::int64_t width = i32_at(info_header + 4);
    std::int64_t stored_height = i32_at(info_header + 8);
    std::int64_t height = stored_height < 0 ? -stored_height : stored_height;
    if (width <= 0 || height == 0 || width > max_bmp_side || height > max_bmp_side)
        return nullptr;

    std::int64_t row_bytes = 2 * width;
    std::int64_t stride = (16 * width + 31) / 32 * 4;
    // A stream that cannot hold the rows fails before the pixels are made.
    std::int64_t left = std::int64_t(stream.size()) - stream.tell();
    if (left < stride * (height - 1) + row_bytes)
        return nullptr;

    auto buffer = create_pixel_buffer(std::int32_t(width), std::int32_t(height));
    if (!buffer)
        return nullptr;
    for (std::int64_t i = 0; i < height; ++i) {
        std::int32_t row = std::int32_t(stored_height < 0 ? i : height - 1 - i);
        // The file's little-endian words are the host's.
        if (read_fully(stream, pixel_row(*buffer, row), int(row_bytes)) != row_bytes)
            return nullptr;
        if (i + 1 < height && !skip_fully(stream, stride - row_bytes))
            return nullptr;
    }
    return buffer;
}
