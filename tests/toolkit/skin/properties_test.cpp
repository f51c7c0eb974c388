#include "skin_bytes.h"

#include "foundation/platform_test_log.h"
#include "support/test_device.h"
#include "toolkit/graphics/bmp_writer.h"

#include <toolkit/skin/properties.h>

#include <foundation/text/convert.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <fstream>

namespace {

using namespace skin_test;

std::u16string const skin_path = u"\\Skins\\test.skin";

class SkinTest : public test::DeviceTest {
protected:
    void SetUp() override { std::filesystem::create_directories(device.host(u"\\Skins")); }

    void put(std::u16string const& path, std::string const& bytes) const
    {
        std::ofstream(device.host(path), std::ios::binary) << bytes;
    }

    // A 16-bit BMP of the size beside the skin.
    void put_bitmap(std::u16string const& name, int width, int height) const
    {
        gfx_test::BmpFile file;
        file.width = width;
        file.stored_height = height;
        file.rows.assign(std::size_t(height), std::vector<std::uint16_t>(std::size_t(width), 0x1234));
        put(u"\\Skins\\" + name + u".bmp", gfx_test::bmp_bytes(file));
    }

    ScreenMetrics metrics(int dpi_class) const
    {
        ScreenMetrics m;
        m.dpi_class = dpi_class;
        return m;
    }

    std::unique_ptr<PropertiesImpl> load(std::string const& bytes, int dpi_class = 0)
    {
        put(skin_path, bytes);
        return std::make_unique<PropertiesImpl>(skin_path, metrics(dpi_class));
    }
};

// A skin with one of everything, its tables sorted.
SkinSpec full_skin()
{
    SkinSpec layout;
    layout.pictures = { u"bubble" };
    layout.fonts = { u"14 1 0 0 DeviceFixed", u"9 0 0 0 DeviceFixed" };
    layout.strings = { u"Hello", u"World" };
    NodeSpec form;
    form.integers = { { u"alpha", 128 }, { u"anchor", -7 }, { u"count", 3 } };
    form.fonts = { { u"font", 1 } };
    form.points = { { u"origin", 3, 4 }, { u"pad", -1, 2 } };
    form.strings = { { u"text", 1 }, { u"title", 0 } };
    form.pictures = { { u"back", { 1, 2, 3, 4, 5, 6, 8, 8 }, 0, 1 } };
    form.colours = { { u"colour", 10, 20, 30 } };
    NodeSpec child;
    child.integers = { { u"id", 5 } };
    form.children = { child, child };
    layout.nodes = { { u"FormChat", form }, { u"FormMain", NodeSpec {} }, { u"FormSplash", NodeSpec {} } };
    return layout;
}

TEST_F(SkinTest, GettersGiveWhatTheFileHolds)
{
    put_bitmap(u"bubble", 8, 8);
    auto skin = load(write_skin(full_skin()).bytes);
    ASSERT_TRUE(skin->has_skin());
    auto const* form = skin->find_node(u"FormChat");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(skin->get_int(form, u"alpha", 0), 128);
    EXPECT_EQ(skin->get_int(form, u"anchor", 0), -7);
    EXPECT_EQ(skin->get_int(form, u"count", 0), 3);
    EXPECT_EQ(skin->get_int(form, u"missing", 99), 99);
    EXPECT_EQ(skin->get_int(form, u"Alpha", 99), 99) << "names match with case";
    EXPECT_EQ(skin->get_font(form, u"font", default_font()).description().size, 9);
    EXPECT_EQ(skin->get_font(form, u"nofont", default_font()).description().face, u"Empty");
    EXPECT_EQ(skin->get_point(form, u"origin", {}), Point(3, 4));
    EXPECT_EQ(skin->get_point(form, u"pad", {}), Point(-1, 2));
    EXPECT_EQ(skin->get_string(form, u"title", u"-"), u"Hello");
    EXPECT_EQ(skin->get_string(form, u"text", u"-"), u"World");
    Colour const colour = skin->get_color(form, u"colour", {});
    EXPECT_EQ((std::vector<int> { colour.r, colour.g, colour.b, colour.a }), (std::vector<int> { 10, 20, 30, 255 }));
    Picture const back = skin->get_picture(form, u"back", default_picture());
    EXPECT_EQ(back.source_origin(), Point(1, 2));
    EXPECT_EQ(back.border_start(), Point(3, 4));
    EXPECT_EQ(back.border_end(), Point(5, 6));
    EXPECT_EQ(back.source_end(), Point(8, 8));
    EXPECT_TRUE(back.flag());
    EXPECT_EQ(&back.source(), &skin->pictures()[0].source()) << "the picture shares the skin's bitmap";
    EXPECT_EQ(skin->child_count(form), 2);
    EXPECT_EQ(skin->get_int(skin->child(form, 1), u"id", 0), 5);
    EXPECT_EQ(skin->child(form, 2), nullptr);
    EXPECT_NE(skin->find_node(u"FormMain"), nullptr);
    EXPECT_NE(skin->find_node(u"FormSplash"), nullptr);
    EXPECT_EQ(skin->find_node(u"Form"), nullptr);
    EXPECT_EQ(skin->find_node(u"FormSplashes"), nullptr);
}

TEST_F(SkinTest, PointsAndPicturesScaleWithTheDpiClass)
{
    put_bitmap(u"bubble", 8, 8);
    struct Case {
        int dpi_class;
        Point origin, pad, border_end;
    } const cases[] = {
        { 0, { 3, 4 }, { -1, 2 }, { 5, 6 } },
        { 1, { 6, 8 }, { -2, 4 }, { 10, 12 } },
        { 2, { 12, 16 }, { -4, 8 }, { 20, 24 } },
    };
    for (auto const& c : cases) {
        auto skin = load(write_skin(full_skin()).bytes, c.dpi_class);
        auto const* form = skin->find_node(u"FormChat");
        EXPECT_EQ(skin->scale_shift(), c.dpi_class);
        EXPECT_EQ(skin->get_point(form, u"origin", {}), c.origin);
        EXPECT_EQ(skin->get_point(form, u"pad", {}), c.pad);
        EXPECT_EQ(skin->get_point(form, u"none", { 3, 4 }), Point(3, 4)) << "a default is not shifted";
        Picture const back = skin->get_picture(form, u"back", default_picture());
        EXPECT_EQ(back.border_end(), c.border_end);
        EXPECT_EQ(back.zoom_shift(), c.dpi_class);
        // Fonts are made at the class's scale.
        EXPECT_EQ(skin->get_font(form, u"font", default_font()).description().scale, 1 << c.dpi_class);
    }
}

TEST_F(SkinTest, NamesSortByUnsignedUnitsAndPrefixesFirst)
{
    // U+1F600 is the pair D83D DE00, which sorts before U+E000 and U+FFFD as code units do.
    std::vector<std::u16string> names = { u"", u"A", u"AB", u"B", u"a", u"\u00E9", u"\U0001F600", u"\U0001F600x",
        u"\uE000", u"\uFFFD" };
    SkinSpec layout;
    NodeSpec node;
    for (std::size_t i = 0; i < names.size(); ++i) {
        node.integers.push_back({ names[i], std::int32_t(i) });
        layout.nodes.push_back({ names[i], NodeSpec {} });
    }
    layout.nodes[3].node.integers = { { u"x", 33 } };
    layout.nodes.push_back({ u"\uFFFF", node });
    auto skin = load(write_skin(layout).bytes);
    ASSERT_TRUE(skin->has_skin());
    auto const* all = skin->find_node(u"\uFFFF");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(skin->find_node(names[i]), nullptr) << i;
        EXPECT_EQ(skin->get_int(all, names[i], -1), std::int32_t(i)) << i;
    }
    EXPECT_EQ(skin->get_int(skin->find_node(u"B"), u"x", 0), 33);
    EXPECT_EQ(skin->find_node(u"\U0001F601"), nullptr);
}

TEST_F(SkinTest, AnEmptyTreeAndEmptyTables)
{
    SkinSpec layout;
    layout.strings = { u"only" };
    auto skin = load(write_skin(layout).bytes);
    ASSERT_TRUE(skin->has_skin());
    EXPECT_EQ(skin->find_node(u"FormChat"), nullptr);
    EXPECT_EQ(skin->strings(), std::vector<std::u16string> { u"only" });

    layout.nodes = { { u"Empty", NodeSpec {} } };
    skin = load(write_skin(layout).bytes);
    auto const* empty = skin->find_node(u"Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(skin->get_int(empty, u"a", 4), 4);
    EXPECT_EQ(skin->get_point(empty, u"a", { 1, 2 }), Point(1, 2));
    EXPECT_EQ(skin->get_string(empty, u"a", u"d"), u"d");
    EXPECT_EQ(skin->child_count(empty), 0);
}

// Damage of every kind is refused without reading outside the data.
TEST_F(SkinTest, DamagedFilesAreRefused)
{
    put_bitmap(u"bubble", 8, 8);
    SkinBytes const good = write_skin(full_skin());
    ASSERT_TRUE(load(good.bytes)->has_skin());
    std::int32_t const root = good.tree_root;
    std::int32_t const record = root + 12;

    struct Case {
        char const* what;
        std::function<void(std::string&)> damage;
    };
    Case const cases[] = {
        { "91 bytes", [](std::string& b) { b = b.substr(0, 91); } },
        { "a tag unit differs", [](std::string& b) { b[6] ^= 1; } },
        { "the first tag unit differs", [](std::string& b) { b[0] = 'S'; } },
        { "cut inside the strings", [](std::string& b) { b.resize(b.size() - 3); } },
        { "the string area past the end", [](std::string& b) { put_i32(b, 84, std::int32_t(b.size()) + 2); } },
        { "a negative string area", [](std::string& b) { put_i32(b, 84, -4); } },
        { "more strings than the data holds", [](std::string& b) { put_i32(b, 88, 0x7FFFFFFF); } },
        { "a negative picture count", [](std::string& b) { put_i32(b, 76, -1); } },
        { "the root past the end", [root](std::string& b) { put_i32(b, 72, std::int32_t(b.size())); } },
        { "the root inside the header's end", [](std::string& b) { put_i32(b, 72, std::int32_t(b.size()) - 20); } },
        { "a tree entry pointing at itself", [root](std::string& b) { put_i32(b, std::size_t(root), root); } },
        { "a node name past the end", [root](std::string& b) { put_i32(b, std::size_t(root) + 8, 0x7FFFFFF0); } },
        { "a node name without its end", [root](std::string& b) { b += "AAAA"; put_i32(b, std::size_t(root) + 8, std::int32_t(b.size()) - 4); } },
        { "an attribute name without its end",
            [record](std::string& b) {
                b += "AAAAA";
                std::size_t const first_entry = std::size_t(record) + std::uint8_t(b[std::size_t(record)]);
                put_u16(b, first_entry, std::uint16_t(b.size() - 4));
            } },
        { "tables out of order", [record](std::string& b) { put_u16(b, std::size_t(record) + 4, 0); } },
        { "a table not a whole number of entries", [record](std::string& b) { put_u16(b, std::size_t(record) + 12, std::uint16_t(get_i32(b, std::size_t(record) + 12) + 1)); } },
        { "a record past the end", [record](std::string& b) { put_u16(b, std::size_t(record) + 12, 0xFFF8); put_u16(b, std::size_t(record) + 10, 0xFFF0); } },
        { "more children than room", [record](std::string& b) { put_u16(b, std::size_t(record) + 14, 500); } },
        { "a child offset past the end", [record](std::string& b) { put_i32(b, std::size_t(record) + 16, 0x7FFFFFFF); } },
        { "a child that is its own parent", [record](std::string& b) { put_i32(b, std::size_t(record) + 16, record); } },
    };
    for (auto const& c : cases) {
        std::string bytes = good.bytes;
        c.damage(bytes);
        EXPECT_FALSE(load(bytes)->has_skin()) << c.what;
    }
}

TEST_F(SkinTest, IndicesOutsideTheirArraysAreRefused)
{
    put_bitmap(u"bubble", 8, 8);
    struct Case {
        char const* what;
        std::function<void(SkinSpec&)> change;
    } const cases[] = {
        { "a font index", [](SkinSpec& s) { s.nodes[0].node.fonts[0].index = 2; } },
        { "a negative font index", [](SkinSpec& s) { s.nodes[0].node.fonts[0].index = -1; } },
        { "a string index", [](SkinSpec& s) { s.nodes[0].node.strings[0].index = 2; } },
        { "a picture index", [](SkinSpec& s) { s.nodes[0].node.pictures[0].index = 1; } },
        { "a child's font index", [](SkinSpec& s) { s.nodes[0].node.children[1].fonts = { { u"f", 9 } }; } },
    };
    for (auto const& c : cases) {
        SkinSpec layout = full_skin();
        c.change(layout);
        EXPECT_FALSE(load(write_skin(layout).bytes)->has_skin()) << c.what;
    }
}

TEST_F(SkinTest, DeepAndExplodingTreesAreRefused)
{
    auto chain = [](int depth) {
        NodeSpec node;
        for (int i = 0; i < depth; ++i) {
            NodeSpec parent;
            parent.children = { node };
            node = parent;
        }
        return node;
    };
    SkinSpec layout;
    layout.nodes = { { u"Deep", chain(64) } };
    EXPECT_TRUE(load(write_skin(layout).bytes)->has_skin()) << "64 levels of children";
    layout.nodes = { { u"Deep", chain(65) } };
    EXPECT_FALSE(load(write_skin(layout).bytes)->has_skin()) << "65 levels";

    // Records shared by two parents at every level: the file holds one record a level, the
    // tree expands to 2^(levels + 1) - 1 elements.
    auto shared_chain = [](int levels) {
        std::string bytes = write_skin(SkinSpec {}).bytes.substr(0, 92);
        std::size_t const name = bytes.size();
        for (char16_t unit : std::u16string(u"Shared")) {
            bytes += char(unit);
            bytes += '\0';
        }
        bytes += std::string(2, '\0');
        std::size_t const entry = bytes.size();
        bytes += std::string(12, '\0');
        put_i32(bytes, entry, -1);
        put_i32(bytes, entry + 4, -1);
        put_i32(bytes, entry + 8, std::int32_t(name));
        for (int level = 0; level <= levels; ++level) {
            std::size_t const record = bytes.size();
            bool const last = level == levels;
            std::uint16_t const size = last ? 16 : 24;
            bytes += std::string(size, '\0');
            for (int i = 0; i < 7; ++i)
                put_u16(bytes, record + 2 * std::size_t(i), size);
            put_u16(bytes, record + 14, last ? 0 : 2);
            if (!last) {
                put_i32(bytes, record + 16, std::int32_t(record + 24));
                put_i32(bytes, record + 20, std::int32_t(record + 24));
            }
        }
        put_i32(bytes, 72, std::int32_t(entry));
        put_i32(bytes, 84, std::int32_t(bytes.size()));
        return bytes;
    };
    EXPECT_TRUE(load(shared_chain(15))->has_skin()) << "65,535 elements";
    auto skin = load(shared_chain(16));
    EXPECT_FALSE(skin->has_skin()) << "over 100,000 elements";

    // Each record both a named node and the child of the next one: checked once as a named node,
    // each later use counts the levels below it.
    EXPECT_TRUE(load(shared_chain_skin(64))->has_skin()) << "a chain of shared records 64 deep";
    EXPECT_FALSE(load(shared_chain_skin(65))->has_skin()) << "65 deep";
    EXPECT_FALSE(load(shared_chain_skin(99999))->has_skin()) << "100,000 levels, 100,000 elements at most";
}

TEST_F(SkinTest, DataAddressesStayInsideTheData)
{
    std::string const bytes = write_skin(full_skin()).bytes;
    put_bitmap(u"bubble", 8, 8);
    auto skin = load(bytes);
    ASSERT_TRUE(skin->has_skin());
    auto const size = std::int32_t(bytes.size());
    EXPECT_NE(skin->data_address(0), nullptr);
    EXPECT_EQ(skin->data_address(size - 1), skin->data_address(0) + size - 1);
    for (std::int32_t outside : { -1, size, 0x7FFFFFFF, std::numeric_limits<std::int32_t>::min() })
        EXPECT_EQ(skin->data_address(outside), nullptr) << outside;
    EXPECT_EQ(PropertiesImpl().data_address(0), nullptr) << "no skin";
}

TEST_F(SkinTest, PicturesThatFailOrLeaveTheFolder)
{
    test::start_log();
    SkinSpec layout = full_skin();
    // A missing bitmap: the empty picture, and the load goes on; the points are held inside it.
    auto skin = load(write_skin(layout).bytes);
    ASSERT_TRUE(skin->has_skin());
    Picture const back = skin->get_picture(skin->find_node(u"FormChat"), u"back", default_picture());
    EXPECT_EQ(&back.source(), &empty_picture().get()[0]);
    for (Point p : { back.source_origin(), back.border_start(), back.border_end(), back.source_end() }) {
        EXPECT_LE(p.x, 1);
        EXPECT_LE(p.y, 1);
    }
    // A name that leaves the skin's folder makes the skin invalid, with the picture's line.
    for (std::u16string name : { u"..\\Windows\\x", u"sub/../../x", u"\\Windows\\x", u"C:x", u".." }) {
        layout.pictures = { name };
        test::start_log();
        EXPECT_FALSE(load(write_skin(layout).bytes)->has_skin()) << std::string(name.begin(), name.end());
        auto lines = test::log_lines();
        EXPECT_EQ(lines.back(), u"PropertiesImpl::PropertiesImpl picture failed to load {" + name + u"}");
    }
}

TEST_F(SkinTest, LoadSkinSwapsOnlyAValidSkin)
{
    put_bitmap(u"bubble", 8, 8);
    put(u"\\Skins\\en.lng", "Hello=Hi\n");
    PropertiesImpl live;
    ASSERT_TRUE(live.reload(u"\\Skins\\en.lng"));
    put(u"\\Skins\\a.skin", write_skin(full_skin()).bytes);
    test::start_log();
    ASSERT_TRUE(Properties::load_skin(live, u"\\Skins\\a.skin", metrics(1)));
    EXPECT_EQ(live.skin_file(), u"\\Skins\\a.skin");
    EXPECT_EQ(live.scale_shift(), 1);
    EXPECT_NE(live.find_node(u"FormChat"), nullptr);
    auto lines = test::log_lines();
    EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + 2),
        (std::vector<std::u16string> { u"Properties::load_skin 1", u"sizeof(Node*4)=8" }));
    EXPECT_EQ(lines.back(), u"Properties::load_skin 3");

    // A file that fails: the live skin, its file and its scale stay.
    put(u"\\Skins\\bad.skin", std::string(91, 'x'));
    test::start_log();
    EXPECT_FALSE(Properties::load_skin(live, u"\\Skins\\bad.skin", metrics(0)));
    EXPECT_FALSE(Properties::load_skin(live, u"\\Skins\\missing.skin", metrics(0)));
    EXPECT_EQ(live.skin_file(), u"\\Skins\\a.skin");
    EXPECT_EQ(live.scale_shift(), 1);
    EXPECT_NE(live.find_node(u"FormChat"), nullptr);
    lines = test::log_lines();
    EXPECT_EQ(lines.back(), u"Properties::load_skin 2");
    EXPECT_EQ(lines.size(), 2u * (2 + 14)) << "each load logs the node sizes, a missing file's too";

    // Another valid skin replaces the scale; the language table stays.
    SkinSpec other;
    other.nodes = { { u"Other", NodeSpec {} } };
    put(u"\\Skins\\b.skin", write_skin(other).bytes);
    ASSERT_TRUE(Properties::load_skin(live, u"\\Skins\\b.skin", metrics(2)));
    EXPECT_EQ(live.scale_shift(), 2);
    EXPECT_EQ(live.find_node(u"FormChat"), nullptr);
    EXPECT_EQ(live.translate(u"Hello"), u"Hi");
}

// Listeners that change the list while it is walked.
class Listener : public SkinListener {
public:
    Listener(PropertiesImpl& properties, std::vector<std::string>& calls, std::string name)
        : SkinListener(properties)
        , m_calls(calls)
        , m_name(std::move(name))
    {
    }
    void reload_skin(PropertiesImpl&) override
    {
        m_calls.push_back(m_name);
        if (on_reload)
            on_reload();
    }
    std::function<void()> on_reload;

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
};

TEST_F(SkinTest, TheReloadWalkFollowsTheListAsItChanges)
{
    PropertiesImpl properties;
    std::vector<std::string> calls;
    auto a = std::make_unique<Listener>(properties, calls, "a");
    auto b = std::make_unique<Listener>(properties, calls, "b");
    auto c = std::make_unique<Listener>(properties, calls, "c");
    auto d = std::make_unique<Listener>(properties, calls, "d");
    std::unique_ptr<Listener> e;
    // b removes a listener before it (a) and one after it (c), and adds e; the walk tells d and e.
    b->on_reload = [&] {
        a.reset();
        c.reset();
        e = std::make_unique<Listener>(properties, calls, "e");
    };
    properties.send_reload_skin();
    EXPECT_EQ(calls, (std::vector<std::string> { "a", "b", "d", "e" }));
    EXPECT_EQ(properties.skin_listeners().size(), 3u);
    calls.clear();
    b->on_reload = nullptr;
    properties.send_reload_skin();
    EXPECT_EQ(calls, (std::vector<std::string> { "b", "d", "e" }));
}

TEST_F(SkinTest, EveryLoadLogsTheNodeSizes)
{
    test::start_log();
    PropertiesImpl skin(u"\\Skins\\none.skin", metrics(0));
    auto lines = test::log_lines();
    std::vector<std::u16string> const expected { u"sizeof(Node*4)=8", u"sizeof(IntegerNode*4)=32",
        u"sizeof(PointNode*4)=32", u"sizeof(Node)=2", u"sizeof(IntegerNode)=8", u"IntegerNode::Size=8",
        u"sizeof(PointNode)=8", u"PointNode::Size=8", u"sizeof(ColorNode)=8", u"ColorNode::Size=8",
        u"sizeof(StringNode)=4", u"StringNode::Size=4", u"sizeof(PictureNode)=20", u"PictureNode::Size=20" };
    EXPECT_EQ(lines, expected);
}

} // namespace
