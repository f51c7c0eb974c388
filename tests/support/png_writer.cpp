#include "support/png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace test {
namespace {

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::vector<unsigned char>& file, char const* type, std::vector<unsigned char> const& data)
{
    put32(file, std::uint32_t(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    put32(file, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

} // namespace

bool write_png(std::string const& path, PixelBuffer const& buffer)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < buffer.height; ++y) {
        raw.push_back(0);
        auto const* row = reinterpret_cast<std::uint16_t const*>(
            reinterpret_cast<unsigned char const*>(buffer.pixels) + std::size_t(y) * std::size_t(buffer.pitch));
        for (int x = 0; x < buffer.width; ++x) {
            std::uint16_t p = row[x];
            unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
            raw.push_back(static_cast<unsigned char>(r << 3 | r >> 2));
            raw.push_back(static_cast<unsigned char>(g << 2 | g >> 4));
            raw.push_back(static_cast<unsigned char>(b << 3 | b >> 2));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::vector<unsigned char> file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(buffer.width));
    put32(header, std::uint32_t(buffer.height));
    header.insert(header.end(), { 8, 2, 0, 0, 0 });
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

std::string picture_folder()
{
    char const* set = std::getenv("PARVELA_TEST_PICTURES");
    std::filesystem::path folder = set && *set ? std::filesystem::path(set)
                                               : std::filesystem::temp_directory_path() / "parvela-test-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

} // namespace test
