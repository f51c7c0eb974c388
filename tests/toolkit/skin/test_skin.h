// Skins for element tests, described by attribute names and values and written with the byte
// writer (skin_bytes.h): tables sorted, strings and fonts pooled, named nodes in name order. The
// fixture registers the built-in node types and loads the skin from the emulated phone.
#pragma once

#include "skin_bytes.h"
#include "support/test_device.h"

#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/colour.h>
#include <toolkit/skin/properties.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skin_test {

// A picture attribute: the skin's picture file (relative to the skin's folder, without ".bmp") and
// the region's four points at base density.
struct TestPicture {
    std::u16string file;
    std::uint16_t points[8]; // source origin, border start, border end, source end (x, y each)
    std::uint8_t flag = 0;
};

struct TestNode {
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    std::vector<std::pair<std::u16string, std::int32_t>> integers;
    std::vector<std::pair<std::u16string, std::pair<std::int16_t, std::int16_t>>> points;
    std::vector<std::pair<std::u16string, std::u16string>> fonts; // descriptions
    std::vector<std::pair<std::u16string, Colour>> colours;
    std::vector<std::pair<std::u16string, TestPicture>> pictures;
    std::vector<TestNode> children;

    // A node of the type (none for an empty type) and id (none for an empty id).
    explicit TestNode(std::u16string const& type = u"node", std::u16string const& id = u"");

    TestNode& str(std::u16string name, std::u16string value);
    TestNode& integer(std::u16string name, std::int32_t value);
    TestNode& point(std::u16string name, std::int16_t x, std::int16_t y);
    TestNode& font(std::u16string name, std::u16string description);
    TestNode& colour(std::u16string name, Colour value);
    TestNode& picture(std::u16string name, TestPicture value);
    // The whole of a picture file of that size, without borders.
    TestNode& picture(std::u16string name, std::u16string file, std::uint16_t width, std::uint16_t height);
    TestNode& child(TestNode node);
};

// The file of named nodes.
std::string test_skin_bytes(std::vector<std::pair<std::u16string, TestNode>> const& named);

// The DeviceFixed test font at size 10: 14 pixels high, every character 7 wide.
constexpr char16_t const* fixed_font_10 = u"10 0 0 0 DeviceFixed";
constexpr int fixed_10_height = 14;
constexpr int fixed_10_advance = 7;

class SkinTreeTest : public test::DeviceTest {
protected:
    SkinTreeTest();

    // The skin loaded at dpi class 0 (or the class of the dpi given); asserts that it is valid.
    std::unique_ptr<PropertiesImpl> load(std::vector<std::pair<std::u16string, TestNode>> const& named, int dpi = 96);
    // Writes a 16-bit picture file beside the skin: rows top-down, width pixels each.
    void write_picture(std::u16string const& file, std::vector<std::vector<std::uint16_t>> const& rows);

    BuiltinNodeTypes types;
};

} // namespace skin_test
