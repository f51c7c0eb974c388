#include "bmp_writer.h"

namespace gfx_test {
namespace {

void put16(std::string& out, std::uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8 & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string bmp_bytes(BmpFile const& file)
{
    std::uint32_t offset = file.pixel_offset ? file.pixel_offset : 54;
    std::size_t stride = (std::size_t(file.rows.empty() ? 0 : file.rows[0].size()) * 2 + 3) / 4 * 4;
    std::string out = "BM";
    put32(out, std::uint32_t(offset + stride * file.rows.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, std::uint32_t(file.width));
    put32(out, std::uint32_t(file.stored_height));
    put16(out, 1);
    put16(out, file.bit_count);
    put32(out, 0);
    put32(out, std::uint32_t(stride * file.rows.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    while (out.size() < offset)
        out.push_back(char(0x77));
    for (auto const& row : file.rows) {
        std::size_t begin = out.size();
        for (auto pixel : row)
            put16(out, pixel);
        while (out.size() - begin < stride)
            out.push_back(char(0xCC));
    }
    return out;
}

} // namespace gfx_test
