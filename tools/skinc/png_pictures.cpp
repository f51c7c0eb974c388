/*
 * Carries a picture from a PNG file to the bytes of a 16-bit BMP in three steps: read_png decodes
 * to 8-bit RGBA, convert_picture packs each pixel and optionally its alpha, and bmp_565 puts
 * headers and row padding around a pixel array. The steps share no state, and bmp_565 can serve
 * the colour pixels and the mask alike because both are 16-bit arrays of the same size.
 */
#include "png_pictures.h"

#include "compiler_limits.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace skinc {
namespace {

constexpr std::uint16_t key_colour = 0xF81F;
constexpr std::uint16_t opaque_bit = 0x0020;

void put_u16(std::string& out, std::uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put_u32(std::string& out, std::uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

} // namespace

bool read_png(std::string const& path, RgbaImage& out, std::string& why)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = std::string("cannot read the PNG file ") + path + ": " + image.message;
        return false;
    }
    // The format is chosen between begin and finish, so that libpng writes four bytes a pixel in
    // the order of Rgba's fields.
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        why = "the PNG file " + path + " is empty";
        return false;
    }
    // The size is known from the header, so an oversized picture is refused before memory is
    // reserved for its pixels. The early returns free the image, because finish_read, which would
    // release it, is not reached.
    if (image.width > unsigned(max_picture_side) || image.height > unsigned(max_picture_side)) {
        png_image_free(&image);
        why = "the PNG file " + path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height)
            + ": pictures are at most " + std::to_string(max_picture_side) + " pixels on a side";
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), Rgba {});
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        why = std::string("cannot read the PNG file ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool convert_picture(RgbaImage const& image, bool opaque, bool with_mask, ConvertedPicture& out, std::string& why)
{
    out = ConvertedPicture {};
    out.width = image.width;
    out.height = image.height;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        Rgba const p = image.pixels[i];
        if (p.a != 0 && p.a != 255 && !with_mask) {
            why = "partial alpha at " + std::to_string(i % std::size_t(image.width)) + ","
                + std::to_string(i / std::size_t(image.width)) + " needs mask=\"1\"";
            return false;
        }
        std::uint16_t pixel = key_colour;
        if (p.a != 0) {
            // Red and blue keep five bits and green six. The opaque bit is green's lowest bit, so
            // setting or clearing it changes green by one step at most.
            pixel = std::uint16_t((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
            pixel = opaque ? std::uint16_t(pixel | opaque_bit) : std::uint16_t(pixel & ~opaque_bit);
            // Without the opaque bit, (255, 0, 255) packs to 0xF81F, and so does a green of 4 to 7
            // once its low bit is cleared. Taking one step off blue keeps such a visible pixel
            // apart from a transparent one.
            if (pixel == key_colour)
                pixel = 0xF81E;
        }
        out.pixels.push_back(pixel);
        if (with_mask)
            out.mask.push_back(std::uint16_t(p.a >> 3));
    }
    return true;
}

std::string bmp_565(int width, int height, std::vector<std::uint16_t> const& pixels)
{
    // Rows are padded to a multiple of four bytes: a width of 3 gives (6 + 3) / 4 * 4 = 8, and a
    // width of 4 also gives 8.
    std::uint32_t const stride = (std::uint32_t(width) * 2 + 3) / 4 * 4;
    std::uint32_t const image_size = stride * std::uint32_t(height);
    // The pixels start after the file header, the info header and the three channel masks, 66
    // bytes in all.
    std::uint32_t const offset = 14 + 40 + 12;
    std::string out = "BM";
    put_u32(out, offset + image_size);
    put_u32(out, 0);
    put_u32(out, offset);
    put_u32(out, 40);
    put_u32(out, std::uint32_t(width));
    put_u32(out, std::uint32_t(height)); // positive: rows bottom-up
    put_u16(out, 1);
    put_u16(out, 16);
    put_u32(out, 3); // BI_BITFIELDS
    put_u32(out, image_size);
    put_u32(out, 2835);
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0xF800);
    put_u32(out, 0x07E0);
    put_u32(out, 0x001F);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            put_u16(row, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

} // namespace skinc
