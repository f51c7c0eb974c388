/*
 * Turns nodes described by names and values into the indexed layout that write_skin takes, and
 * loads the result from the emulated phone. The builder calls of TestNode only collect attributes,
 * in the order of the calls. test_skin_bytes then converts each named node through one Pools
 * object, so that the whole file shares its string, font and picture lists, and sorts the nodes by
 * name. SkinTreeTest writes these bytes under \Skins and opens them with metrics made from the dpi
 * asked for.
 */
#include "test_skin.h"

#include "toolkit/graphics/bmp_writer.h"

#include <toolkit/shell/screen_metrics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace skin_test {
namespace {

// Keeps a reference to the layout, which must outlive it. convert adds to the layout's string,
// font and picture lists but leaves its nodes alone, so a caller may append the converted node to
// them.
class Pools {
public:
    explicit Pools(SkinSpec& layout)
        : m_layout(layout)
    {
    }

    NodeSpec convert(TestNode const& node)
    {
        NodeSpec out;
        for (auto const& [name, value] : node.strings)
            out.strings.push_back({ name, index_of(m_layout.strings, value) });
        for (auto const& [name, value] : node.integers)
            out.integers.push_back({ name, value });
        for (auto const& [name, value] : node.points)
            out.points.push_back({ name, value.first, value.second });
        for (auto const& [name, value] : node.fonts)
            out.fonts.push_back({ name, index_of(m_layout.fonts, value) });
        for (auto const& [name, value] : node.colours)
            out.colours.push_back({ name, value.r, value.g, value.b });
        for (auto const& [name, value] : node.pictures) {
            // The index is narrowed to 8 bits, so a layout can address 256 different pictures, 0
            // to 255.
            PictureAttribute attribute { name, {}, std::uint8_t(index_of(m_layout.pictures, value.file)), value.flag };
            std::copy(std::begin(value.points), std::end(value.points), attribute.points);
            out.pictures.push_back(attribute);
        }
        // Tables are sorted after the pool indexes are taken, so the pools keep the order of first
        // use. std::sort is not stable: two attributes of one name in a table may end up in either
        // order.
        auto by_name = [](auto const& a, auto const& b) { return a.name < b.name; };
        std::sort(out.strings.begin(), out.strings.end(), by_name);
        std::sort(out.integers.begin(), out.integers.end(), by_name);
        std::sort(out.points.begin(), out.points.end(), by_name);
        std::sort(out.fonts.begin(), out.fonts.end(), by_name);
        std::sort(out.colours.begin(), out.colours.end(), by_name);
        std::sort(out.pictures.begin(), out.pictures.end(), by_name);
        // Children stay in the order they were added; tests reach them by position.
        for (TestNode const& child : node.children)
            out.children.push_back(convert(child));
        return out;
    }

private:
    // Returns the position of the text, adding it at the end when it is new. With a pool of "node"
    // and "a", "a" gives 1 and "b" is added as 2. Positions already handed out stay valid because
    // nothing is removed or reordered.
    static std::int32_t index_of(std::vector<std::u16string>& pool, std::u16string const& text)
    {
        auto it = std::find(pool.begin(), pool.end(), text);
        if (it == pool.end())
            it = pool.insert(pool.end(), text);
        return std::int32_t(it - pool.begin());
    }

    SkinSpec& m_layout;
};

} // namespace

TestNode::TestNode(std::u16string const& type, std::u16string const& id)
{
    if (!type.empty())
        str(u"type", type);
    if (!id.empty())
        str(u"id", id);
}

TestNode& TestNode::str(std::u16string name, std::u16string value)
{
    strings.emplace_back(std::move(name), std::move(value));
    return *this;
}

TestNode& TestNode::integer(std::u16string name, std::int32_t value)
{
    integers.emplace_back(std::move(name), value);
    return *this;
}

TestNode& TestNode::point(std::u16string name, std::int16_t x, std::int16_t y)
{
    points.emplace_back(std::move(name), std::make_pair(x, y));
    return *this;
}

TestNode& TestNode::font(std::u16string name, std::u16string description)
{
    fonts.emplace_back(std::move(name), std::move(description));
    return *this;
}

TestNode& TestNode::colour(std::u16string name, Colour value)
{
    colours.emplace_back(std::move(name), value);
    return *this;
}

TestNode& TestNode::picture(std::u16string name, TestPicture value)
{
    pictures.emplace_back(std::move(name), std::move(value));
    return *this;
}

TestNode& TestNode::picture(std::u16string name, std::u16string file, std::uint16_t width, std::uint16_t height)
{
    // For a 10 by 8 picture the points are 0,0 0,0 10,8 10,8: the borders coincide with the outer
    // corners and take up nothing.
    return picture(std::move(name), TestPicture { std::move(file), { 0, 0, 0, 0, width, height, width, height }, 0 });
}

// The child is held by value, so changes made afterwards to the caller's node do not reach it.
TestNode& TestNode::child(TestNode node)
{
    children.push_back(std::move(node));
    return *this;
}

std::string test_skin_bytes(std::vector<std::pair<std::u16string, TestNode>> const& named)
{
    SkinSpec layout;
    Pools pools(layout);
    for (auto const& [name, node] : named)
        layout.nodes.push_back({ name, pools.convert(node) });
    std::sort(layout.nodes.begin(), layout.nodes.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
    return write_skin(layout).bytes;
}

SkinTreeTest::SkinTreeTest() { std::filesystem::create_directories(device.host(u"\\Skins")); }

std::unique_ptr<PropertiesImpl> SkinTreeTest::load(std::vector<std::pair<std::u16string, TestNode>> const& named, int dpi)
{
    std::u16string const path = u"\\Skins\\elements.skin";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // PropertiesImpl opens it.
    std::ofstream(device.host(path), std::ios::binary) << test_skin_bytes(named);
    ScreenMetrics metrics;
    metrics.dpi = dpi;
    metrics.dpi_class = dpi_class_of(dpi);
    auto properties = std::make_unique<PropertiesImpl>(path, metrics);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(properties->has_skin());
    return properties;
}

void SkinTreeTest::write_picture(std::u16string const& file, std::vector<std::vector<std::uint16_t>> const& rows)
{
    gfx_test::BmpFile bmp;
    // The first row sets the width, so the rows must be equally long.
    bmp.width = rows.empty() ? 0 : std::int32_t(rows.front().size());
    // A negative height marks a BMP as stored top-down: three rows give -3.
    bmp.stored_height = -std::int32_t(rows.size());
    bmp.rows = rows;
    std::ofstream(device.host(u"\\Skins\\" + file + u".bmp"), std::ios::binary) << gfx_test::bmp_bytes(bmp);
}

} // namespace skin_test
