#include "support/png_565.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace test {
namespace {

constexpr std::array<std::uint8_t, 8> signature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

std::uint32_t get_u32(std::uint8_t const* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

void put_chunk(std::string& out, char const* type, std::string const& data)
{
    put_u32(out, std::uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put_u32(out, std::uint32_t(crc32(0, reinterpret_cast<Bytef const*>(body.data()), uInt(body.size()))));
}

std::uint8_t widen(std::uint32_t value, int bits) { return std::uint8_t((value << (8 - bits)) | (value >> (2 * bits - 8))); }

} // namespace

Picture565 picture_of(PixelBuffer const& buffer)
{
    Picture565 picture;
    picture.width = buffer.width;
    picture.height = buffer.height;
    for (int y = 0; y < buffer.height; ++y) {
        auto const* row = reinterpret_cast<std::uint8_t const*>(buffer.pixels) + std::size_t(y) * std::size_t(buffer.pitch);
        for (int x = 0; x < buffer.width; ++x) {
            std::uint16_t pixel;
            std::memcpy(&pixel, row + 2 * x, 2);
            picture.pixels.push_back(pixel);
        }
    }
    return picture;
}

bool write_png_565(std::string const& path, Picture565 const& picture)
{
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw += '\0';
        for (int x = 0; x < picture.width; ++x) {
            std::uint16_t const p = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
            raw += char(widen(p >> 11, 5));
            raw += char(widen((p >> 5) & 0x3F, 6));
            raw += char(widen(p & 0x1F, 5));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<Bytef const*>(raw.data()),
            uLong(raw.size()), 9)
        != Z_OK)
        return false;
    packed.resize(packed_size);

    std::string header;
    put_u32(header, std::uint32_t(picture.width));
    put_u32(header, std::uint32_t(picture.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string file(signature.begin(), signature.end());
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << file;
    return bool(out);
}

std::optional<Picture565> read_png_565(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string const file((std::istreambuf_iterator<char>(in)), {});
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(file.data());
    if (file.size() < signature.size() || std::memcmp(bytes, signature.data(), signature.size()) != 0)
        return std::nullopt;
    Picture565 picture;
    std::string packed;
    for (std::size_t at = signature.size(); at + 12 <= file.size();) {
        std::uint32_t const length = get_u32(bytes + at);
        if (length > file.size() - at - 12)
            return std::nullopt;
        std::string const type = file.substr(at + 4, 4);
        std::uint8_t const* data = bytes + at + 8;
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0)
                return std::nullopt;
            picture.width = int(get_u32(data));
            picture.height = int(get_u32(data + 4));
        } else if (type == "IDAT") {
            packed.append(reinterpret_cast<char const*>(data), length);
        }
        at += 12 + length;
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 16384 || picture.height > 16384)
        return std::nullopt;
    std::size_t const stride = 1 + 3 * std::size_t(picture.width);
    std::string raw(stride * std::size_t(picture.height), '\0');
    uLongf raw_size = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<Bytef const*>(packed.data()),
            uLong(packed.size()))
            != Z_OK
        || raw_size != raw.size())
        return std::nullopt;
    for (int y = 0; y < picture.height; ++y) {
        auto const* row = reinterpret_cast<std::uint8_t const*>(raw.data()) + std::size_t(y) * stride;
        if (row[0] != 0)
            return std::nullopt;
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t const* rgb = row + 1 + 3 * x;
            picture.pixels.push_back(std::uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3));
        }
    }
    return picture;
}

std::string compare_with_picture(PixelBuffer const& buffer, std::string const& path)
{
    Picture565 const drawn = picture_of(buffer);
    char const* update = std::getenv("PARVELA_UPDATE_PICTURES");
    if (update && std::string(update) == "1")
        return write_png_565(path, drawn) ? std::string() : "cannot write " + path;
    auto const committed = read_png_565(path);
    if (!committed)
        return "no readable picture at " + path + " (PARVELA_UPDATE_PICTURES=1 makes it)";
    if (committed->width != drawn.width || committed->height != drawn.height)
        return "the picture is " + std::to_string(committed->width) + "x" + std::to_string(committed->height)
            + ", the drawing " + std::to_string(drawn.width) + "x" + std::to_string(drawn.height);
    int differing = 0;
    std::string first;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            std::size_t const i = std::size_t(y) * std::size_t(drawn.width) + std::size_t(x);
            if (committed->pixels[i] != drawn.pixels[i] && differing++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    if (differing == 0)
        return {};
    // Beside the committed one, for a look.
    write_png_565(path + ".drawn.png", drawn);
    return std::to_string(differing) + " pixels differ from " + path + first;
}

} // namespace test
