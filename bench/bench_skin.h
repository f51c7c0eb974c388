// Skins for benchmarks: written with the tests' own writer of the format onto the benchmark
// phone, with their pictures as 16-bit BMP files beside them, and loaded at dpi class 0.
#pragma once

#include "toolkit/skin/skin_bytes.h"

#include <toolkit/skin/properties.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Rows top-down, width pixels each.
using BenchPicture = std::vector<std::vector<std::uint16_t>>;

// Writes the skin as \Temp\NAME.skin and each picture as \Temp\PICTURE.bmp (the skin's picture
// names, in order), then loads it: onto the running benchmark's phone (a BenchPhone), which the
// caller keeps for as long as it uses the skin.
std::unique_ptr<PropertiesImpl> load_bench_skin(std::u16string const& name, skin_test::SkinSpec const& skin,
    std::vector<BenchPicture> const& pictures);

// A node of the type with its tables sorted as the format needs; the strings are the skin's.
struct BenchNode {
    skin_test::NodeSpec node;
    skin_test::SkinSpec& skin;

    BenchNode(skin_test::SkinSpec& skin, std::u16string const& type);
    BenchNode& string(std::u16string const& name, std::u16string const& value);
    BenchNode& integer(std::u16string const& name, std::int32_t value);
    BenchNode& point(std::u16string const& name, std::int16_t x, std::int16_t y);
    BenchNode& colour(std::u16string const& name, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    BenchNode& font(std::u16string const& name, std::u16string const& description);
    // The whole of picture index, of that size, with the borders given.
    BenchNode& picture(std::u16string const& name, std::uint8_t index, std::uint16_t width, std::uint16_t height,
        std::uint16_t border);
    BenchNode& child(BenchNode const& child);
    // The node with every table in name order.
    skin_test::NodeSpec sorted() const;
};

} // namespace bench
