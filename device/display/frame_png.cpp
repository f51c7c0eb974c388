// Screen frames as PNG files: RGB565 widened to 8-bit RGB by bit replication, and back.
#include <device/window_control.h>

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint8_t widen5(unsigned v) { return std::uint8_t(v << 3 | v >> 2); }
std::uint8_t widen6(unsigned v) { return std::uint8_t(v << 2 | v >> 4); }

} // namespace

bool device::write_frame_png(ScreenFrame const& frame, std::string const& host_path)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height))
        return false;
    File file(std::fopen(host_path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<std::uint8_t> row(std::size_t(frame.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) {
            unsigned pixel = frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
            row[std::size_t(x) * 3] = widen5(pixel >> 11);
            row[std::size_t(x) * 3 + 1] = widen6((pixel >> 5) & 0x3F);
            row[std::size_t(x) * 3 + 2] = widen5(pixel & 0x1F);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

bool device::read_frame_png(std::string const& host_path, ScreenFrame& frame)
{
    File file(std::fopen(host_path.c_str(), "rb"));
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    std::vector<std::uint8_t> row;
    ScreenFrame result;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB
        || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || png_get_image_width(png, info) > 16384
        || png_get_image_height(png, info) > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    result.width = std::int32_t(png_get_image_width(png, info));
    result.height = std::int32_t(png_get_image_height(png, info));
    row.resize(std::size_t(result.width) * 3);
    result.pixels.resize(std::size_t(result.width) * std::size_t(result.height));
    for (std::int32_t y = 0; y < result.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (std::int32_t x = 0; x < result.width; ++x) {
            auto const* p = &row[std::size_t(x) * 3];
            result.pixels[std::size_t(y) * std::size_t(result.width) + std::size_t(x)]
                = std::uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    frame = std::move(result);
    return true;
}
