// Skin files written byte by byte from the format, independently of the skin compiler, so the
// reader's tests do not take the compiler's word for the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin_test {

struct IntAttribute {
    std::u16string name;
    std::int32_t value;
};
struct PointAttribute {
    std::u16string name;
    std::int16_t x, y;
};
struct IndexAttribute {
    std::u16string name;
    std::int32_t index;
};
struct PictureAttribute {
    std::u16string name;
    std::uint16_t points[8]; // source origin, border start, border end, source end (x, y each)
    std::uint8_t index;
    std::uint8_t flag;
};
struct ColourAttribute {
    std::u16string name;
    std::uint8_t r, g, b;
};

// One node: its tables (written in the order given: sort them for a valid skin) and children.
struct NodeSpec {
    std::vector<IntAttribute> integers;
    std::vector<IndexAttribute> fonts;
    std::vector<PointAttribute> points;
    std::vector<IndexAttribute> strings;
    std::vector<PictureAttribute> pictures;
    std::vector<ColourAttribute> colours;
    std::vector<NodeSpec> children;
};

struct NamedNode {
    std::u16string name;
    NodeSpec node;
};

struct SkinSpec {
    // Written as a balanced tree in the order given (sort them for a valid skin).
    std::vector<NamedNode> nodes;
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> fonts;
    std::vector<std::u16string> strings;
};

// The file's bytes, with where its parts landed for tests that damage them.
struct SkinBytes {
    std::string bytes;
    std::int32_t tree_root = -1;
    std::vector<std::int32_t> entry_offsets; // of the named nodes, in the order given
    std::int32_t string_area = 0;
};

SkinBytes write_skin(SkinSpec const& layout);

// Named nodes "N000000", "N000001", ... up to the levels-th, each a node ("type" "node") whose one
// child is the record of the node before it: the file holds one record per level, while the last
// node's children nest levels deep. The tree is a chain from the first (the shallowest) on, so the
// check meets every record first as a named node.
std::string shared_chain_skin(int levels);

// Little-endian stores into written bytes.
void put_i32(std::string& bytes, std::size_t at, std::int32_t value);
void put_u16(std::string& bytes, std::size_t at, std::uint16_t value);
std::int32_t get_i32(std::string const& bytes, std::size_t at);

} // namespace skin_test
