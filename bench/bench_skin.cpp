/*
 * Builds a skin node by node and turns it into loaded properties. BenchNode collects attributes
 * through chained calls and puts strings and font descriptions into the pools of a shared
 * SkinSpec, keeping their indices; sorted() yields the finished node. load_bench_skin then writes
 * the pictures and the skin into the selected phone's Temp folder and constructs a PropertiesImpl
 * from the skin's path, so a phone must be selected first.
 */
#include "bench_skin.h"

#include "bench_device.h"
#include "toolkit/graphics/bmp_writer.h"

#include <device/control.h>

#include <algorithm>
#include <fstream>

namespace bench {
namespace {

// Returns the index of the text, appending it when new: with a pool of a and b, b gives 1 and c
// gives 2.
std::int32_t pooled(std::vector<std::u16string>& pool, std::u16string const& text)
{
    auto it = std::find(pool.begin(), pool.end(), text);
    if (it == pool.end())
        it = pool.insert(pool.end(), text);
    return std::int32_t(it - pool.begin());
}

template<typename T>
void by_name(std::vector<T>& entries)
{
    std::sort(entries.begin(), entries.end(), [](T const& a, T const& b) { return a.name < b.name; });
}

} // namespace

std::unique_ptr<PropertiesImpl> load_bench_skin(std::u16string const& name, skin_test::SkinSpec const& skin,
    std::vector<BenchPicture> const& pictures)
{
    for (std::size_t i = 0; i < pictures.size() && i < skin.pictures.size(); ++i) {
        gfx_test::BmpFile bmp;
        bmp.width = pictures[i].empty() ? 0 : std::int32_t(pictures[i].front().size());
        // A negative height marks a BMP whose rows run from top to bottom: 24 rows give -24.
        bmp.stored_height = -std::int32_t(pictures[i].size());
        bmp.rows = pictures[i];
        std::ofstream(device::host_path(u"\\Temp\\" + skin.pictures[i] + u".bmp"), std::ios::binary)
            << gfx_test::bmp_bytes(bmp);
    }
    std::u16string const path = u"\\Temp\\" + name + u".skin";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(device::host_path(path), std::ios::binary) << skin_test::write_skin(skin).bytes;
    return std::make_unique<PropertiesImpl>(path, ScreenMetrics {});
}

BenchNode::BenchNode(skin_test::SkinSpec& skin_, std::u16string const& type)
    : skin(skin_)
{
    string(u"type", type);
}

BenchNode& BenchNode::string(std::u16string const& name, std::u16string const& value)
{
    node.strings.push_back({ name, pooled(skin.strings, value) });
    return *this;
}

BenchNode& BenchNode::integer(std::u16string const& name, std::int32_t value)
{
    node.integers.push_back({ name, value });
    return *this;
}

BenchNode& BenchNode::point(std::u16string const& name, std::int16_t x, std::int16_t y)
{
    node.points.push_back({ name, x, y });
    return *this;
}

BenchNode& BenchNode::colour(std::u16string const& name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    node.colours.push_back({ name, r, g, b });
    return *this;
}

BenchNode& BenchNode::font(std::u16string const& name, std::u16string const& description)
{
    node.fonts.push_back({ name, pooled(skin.fonts, description) });
    return *this;
}

BenchNode& BenchNode::picture(std::u16string const& name, std::uint8_t index, std::uint16_t width,
    std::uint16_t height, std::uint16_t border)
{
    // A 24 × 24 picture with a border of 8 gives 0, 0, 8, 8, 16, 16, 24, 24. The border must not
    // exceed either side, since the differences are cast to unsigned 16-bit.
    skin_test::PictureAttribute attribute { name,
        { 0, 0, border, border, std::uint16_t(width - border), std::uint16_t(height - border), width, height }, index, 0 };
    node.pictures.push_back(attribute);
    return *this;
}

BenchNode& BenchNode::child(BenchNode const& child)
{
    // Stores a sorted copy, so the child must be complete when it is added.
    node.children.push_back(child.sorted());
    return *this;
}

skin_test::NodeSpec BenchNode::sorted() const
{
    skin_test::NodeSpec out = node;
    by_name(out.integers);
    by_name(out.fonts);
    by_name(out.points);
    by_name(out.strings);
    by_name(out.pictures);
    by_name(out.colours);
    return out;
}

} // namespace bench
