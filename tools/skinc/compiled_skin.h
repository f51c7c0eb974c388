// A skin resolved from its source and ready to be written: typed attributes with their indices
// into the skin's shared pictures, fonts and strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct CompiledNode {
    struct Integer {
        std::u16string name;
        std::int32_t value;
    };
    struct Point {
        std::u16string name;
        std::int16_t x, y;
    };
    struct Index {
        std::u16string name;
        std::int32_t index;
    };
    struct Picture {
        std::u16string name;
        std::uint16_t points[8];
        std::uint8_t index;
        std::uint8_t flag;
    };
    struct Colour {
        std::u16string name;
        std::uint8_t r, g, b;
    };

    int line = 0;
    std::vector<Integer> integers;
    std::vector<Index> fonts;
    std::vector<Point> points;
    std::vector<Index> strings;
    std::vector<Picture> pictures;
    std::vector<Colour> colours;
    std::vector<CompiledNode> children;
};

struct CompiledNamedNode {
    std::u16string name;
    CompiledNode node;
};

struct CompiledSkin {
    std::vector<CompiledNamedNode> nodes;
    std::vector<std::u16string> pictures; // names without ".bmp"
    std::vector<std::u16string> fonts;    // FontDesc texts
    std::vector<std::u16string> strings;
};

} // namespace skinc
