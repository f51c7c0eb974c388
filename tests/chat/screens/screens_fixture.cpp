/*
 * Builds small skins node by node for the message row tests and loads them through a real skin
 * file. row_node can leave out chosen children, so a test can see how a row reacts to an
 * incomplete skin. The fixture keeps the application alive between SetUp and TearDown, and opens
 * the chat store only when a test first asks for a chat.
 */
#include "screens_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace screens_test {

TestNode text(std::u16string const& id)
{
    TestNode node(u"text", id);
    node.font(u"font", skin_test::fixed_font_10);
    return node;
}

TestNode row_node(std::u16string const& marker, std::vector<std::u16string> const& without)
{
    auto wanted = [&](char16_t const* id) { return std::find(without.begin(), without.end(), id) == without.end(); };
    TestNode row(u"vtable");
    // Without its node the day text stands in the row.
    TestNode day_node(u"node", u"day_node");
    day_node.point(u"design_size", 0, 16);
    // With "day_node" left out, the day text goes straight into the row, so just the one node is
    // missing and not its child too.
    TestNode& day_parent = wanted(u"day_node") ? day_node : row;
    if (wanted(u"day"))
        day_parent.child(text(u"day"));
    if (wanted(u"day_node"))
        row.child(day_node);
    if (wanted(u"body")) {
        TestNode body(u"richtext", u"body");
        body.font(u"font", skin_test::fixed_font_10).integer(u"wrap", 1).integer(u"grow", 1);
        body.str(u"halign", u"LEFT").str(u"valign", u"TOP").str(u"anchor_y", u"MIN_SIDE");
        row.child(body);
    }
    if (wanted(u"time"))
        row.child(text(u"time").point(u"design_size", 0, 14));
    if (wanted(u"icon")) {
        TestNode icon(u"multinode", u"icon");
        icon.point(u"design_size", 16, 16).str(u"anchor_x", u"MIN_SIDE");
        for (char16_t const* frame : { u"frame0", u"frame1", u"frame2", u"frame3" })
            icon.child(TestNode(u"node", frame));
        row.child(icon);
    }
    // The marker lets a test tell which row node an item was made from.
    row.child(TestNode(u"node", marker));
    return TestNode(u"node").child(row);
}

TestNode link_node()
{
    TestNode link(u"text");
    link.colour(u"color", accent).font(u"font", u"10 0 0 1 DeviceFixed");
    return link;
}

void ScreensTest::SetUp()
{
    ChatStoreTest::SetUp();
    std::filesystem::create_directories(device.host(u"\\Skins"));
    app.emplace(u"ScreensTest");
}

void ScreensTest::TearDown()
{
    app.reset();
    ChatStoreTest::TearDown();
}

std::unique_ptr<PropertiesImpl> ScreensTest::load_skin(NamedNodes const& nodes)
{
    std::u16string const file = u"\\Skins\\screens.skin";
    // Truncating lets one test load several skins in turn under the same file name.
    std::ofstream(device.host(file), std::ios::binary | std::ios::trunc) << skin_test::test_skin_bytes(nodes);
    ScreenMetrics metrics;
    metrics.dpi = 96;
    auto properties = std::make_unique<PropertiesImpl>(file, metrics);
    EXPECT_TRUE(properties->has_skin());
    return properties;
}

NamedNodes ScreensTest::row_nodes()
{
    // Tests rely on this order: they replace or erase index 0 or 1, and drop the link with
    // pop_back().
    return { { u"SMSItem", row_node(u"incoming") }, { u"SMSItemOut", row_node(u"outgoing") }, { u"link", link_node() } };
}

Chat& ScreensTest::update_and_chat(std::u16string const& key)
{
    // Later calls keep the open store and just update it.
    if (!store)
        open_store();
    store->update_chats(false, false);
    return chat(key);
}

void ScreensTest::settle()
{
    // The cap of 200 ticks ends the loop even if a transition does not finish; one more tick
    // follows in either case.
    for (int i = 0; i < 200 && app->transition(); ++i)
        app->tick(0.05);
    app->tick(0.05);
}

} // namespace screens_test
