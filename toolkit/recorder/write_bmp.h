// The frame files: a pixel buffer as a 16-bit bottom-up BMP with bit fields (RGB565), 70 bytes of
// headers and then the rows, the buffer's last row first, each padded with zero bytes to a
// multiple of 4.
#pragma once

#include <toolkit/graphics/pixel.h>

#include <cstdint>

constexpr int bmp_header_size = 70;

// Bytes of one stored row of a picture of this width.
constexpr std::int32_t bmp_stride(std::int32_t width) { return (16 * width + 31) / 32 * 4; }

// The file and info headers and the three masks for a picture of the size.
void bmp_header(std::int32_t width, std::int32_t height, std::uint8_t (&out)[bmp_header_size]);

// Writes the headers and the rows into any writer whose write(data, n) returns the bytes taken
// (a ZipWriter, an OutputStream). False as soon as a write takes fewer bytes than asked.
template<typename Writer>
bool write_bmp(PixelBuffer const& buffer, Writer& stream)
{
    std::uint8_t header[bmp_header_size];
    bmp_header(buffer.width, buffer.height, header);
    if (stream.write(header, bmp_header_size) != bmp_header_size)
        return false;
    int const row_bytes = 2 * buffer.width;
    int const padding = bmp_stride(buffer.width) - row_bytes;
    std::uint8_t const zeros[4] = {};
    for (std::int32_t y = buffer.height - 1; y >= 0; --y) {
        // The buffer's words are the host's, which is little-endian like the file.
        if (stream.write(pixel_row(buffer, y), row_bytes) != row_bytes)
            return false;
        if (padding > 0 && stream.write(zeros, padding) != padding)
            return false;
    }
    return true;
}
