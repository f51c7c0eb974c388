#include <toolkit/recorder/write_bmp.h>

namespace {

constexpr std::uint32_t pixels_per_metre = 2834;
constexpr std::uint32_t bitfields_compression = 3;

void put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

} // namespace

void bmp_header(std::int32_t width, std::int32_t height, std::uint8_t* out)
{
    std::uint32_t const image_size = std::uint32_t(height) * std::uint32_t(bmp_stride(width));
    put16(out + 0, 0x4D42); // "BM"
    put32(out + 2, bmp_header_size + image_size);
    put16(out + 6, 0);
    put16(out + 8, 0);
    put32(out + 10, bmp_header_size);
    put32(out + 14, 40);
    put32(out + 18, std::uint32_t(width));
    put32(out + 22, std::uint32_t(height));
    put16(out + 26, 1);
    put16(out + 28, 16);
    put32(out + 30, bitfields_compression);
    put32(out + 34, image_size);
    put32(out + 38, pixels_per_metre);
    put32(out + 42, pixels_per_metre);
    put32(out + 46, 0);
    put32(out + 50, 0);
    put32(out + 54, 0xF800);
    put32(out + 58, 0x07E0);
    put32(out + 62, 0x001F);
    put32(out + 66, 0);
}
