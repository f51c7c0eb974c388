// Writes 16-bit BMP files for the tests, with every header field the reader looks at under the
// test's control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx_test {

struct BmpFile {
    std::int32_t width = 0;
    // Negative: rows stored top-down.
    std::int32_t stored_height = 0;
    std::uint16_t bit_count = 16;
    // The pixel-data offset; 0 writes the plain 54.
    std::uint32_t pixel_offset = 0;
    // Rows in file order, width pixels each.
    std::vector<std::vector<std::uint16_t>> rows;
};

// The bytes of the file: headers, any gap up to the offset, then rows padded to 4 bytes.
std::string bmp_bytes(BmpFile const& file);

} // namespace gfx_test
