// The frame files: a pixel buffer as a 16-bit bottom-up BMP with bit fields (RGB565), 70 bytes of
// headers and then the rows, the buffer's last row first, each padded with zero bytes to a
// multiple of 4.
#pragma once

#include <toolkit/graphics/pixel.h>

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int bmp_header_size = 70;
constexpr std::size_t bmp_block_size = 64 * 1024;

// Bytes of one stored row of a picture of this width.
constexpr std::int32_t bmp_stride(std::int32_t width) { return (16 * width + 31) / 32 * 4; }

// The file and info headers and the masks for a picture of the size: bmp_header_size bytes at out.
void bmp_header(std::int32_t width, std::int32_t height, std::uint8_t* out);

// Writes the headers and the rows into any writer whose write(data, n) returns the bytes taken
// (a ZipWriter, an OutputStream), in blocks of whole rows of about bmp_block_size bytes: a
// compressing writer works best on large blocks. False as soon as a write takes fewer bytes than
// asked.
template<typename Writer>
bool write_bmp(PixelBuffer const& buffer, Writer& stream)
{
    std::vector<std::uint8_t> block;
    block.reserve(bmp_block_size);
    block.resize(bmp_header_size);
    bmp_header(buffer.width, buffer.height, block.data());
    auto pass_on = [&] {
        int const n = int(block.size());
        bool const taken = stream.write(block.data(), n) == n;
        block.clear();
        return taken;
    };
    std::size_t const row_bytes = 2 * std::size_t(buffer.width);
    std::size_t const stride = std::size_t(bmp_stride(buffer.width));
    for (std::int32_t y = buffer.height - 1; y >= 0; --y) {
        if (!block.empty() && block.size() + stride > bmp_block_size && !pass_on())
            return false;
        // The buffer's words are the host's, which is little-endian like the file.
        auto const* row = reinterpret_cast<std::uint8_t const*>(pixel_row(buffer, y));
        block.insert(block.end(), row, row + row_bytes);
        block.resize(block.size() + stride - row_bytes, 0);
    }
    return pass_on();
}
