/*
 * Builds by hand the node trees that the list screens bind, and frames each test with an open
 * store and an orderly close. The base set-up runs before the store opens, and the screens are
 * closed before the base tears down. In between, a test can replace the language table and then
 * tick frames so that the lists fill.
 */
#include "list_screens_fixture.h"

#include <fstream>

namespace screens_test {

TestNode rich(std::u16string const& id)
{
    TestNode node(u"richtext", id);
    node.font(u"font", skin_test::fixed_font_10);
    return node;
}

NamedNodes menu_nodes()
{
    TestNode panel(u"node", u"panel");
    panel.child(TestNode(u"vlist", u"vlist"));
    TestNode item(u"node");
    item.point(u"design_size", 0, list_row_height).child(text(u"#text"));
    return { { u"Menu", TestNode(u"node").child(panel) }, { u"MenuElement", item } };
}

NamedNodes template_nodes()
{
    TestNode form(u"node");
    form.child(TestNode(u"button", u"btnClose").point(u"design_size", 40, 20).str(u"anchor_y", u"MIN_SIDE"));
    form.child(TestNode(u"button", u"btnAdd").point(u"design_size", 40, 20).str(u"anchor_y", u"MAX_SIDE"));
    // The borders of 20 above and below match the 20-high buttons and edit box anchored to those
    // sides, so the rows stay clear of them.
    form.child(TestNode(u"vlist", u"list").point(u"border_min", 0, 20).point(u"border_max", 0, 20));
    TestNode edit(u"edit", u"edit");
    edit.font(u"font", skin_test::fixed_font_10).str(u"anchor_y", u"MAX_SIDE").point(u"design_size", 0, 20);
    form.child(edit);
    TestNode item(u"node");
    item.point(u"design_size", 0, list_row_height).child(rich(u"text"));
    return { { u"FormTemplates", form }, { u"TemplateItem", item } };
}

// The row is 40 high, two list rows. A name that matches no child leaves the row complete.
TestNode chat_item_node(std::u16string const& left_out)
{
    TestNode row(u"node");
    row.point(u"design_size", 0, 2 * list_row_height);
    for (char16_t const* id : { u"title", u"type", u"unread", u"day" }) {
        // left_out is a string object, so this compares the characters and not the pointers.
        if (left_out != id)
            row.child(text(id));
    }
    if (left_out != u"body")
        row.child(rich(u"body"));
    if (left_out != u"icon") {
        TestNode icon(u"multinode", u"icon");
        icon.child(TestNode(u"node", u"read")).child(TestNode(u"node", u"unread"));
        row.child(icon);
    }
    return row;
}

void ListScreensTest::SetUp()
{
    ScreensTest::SetUp();
    open_store();
}

void ListScreensTest::TearDown()
{
    // The virtual call reaches a derived fixture's override here, because the object is still
    // whole during TearDown; from a base destructor it would not.
    close_screens();
    ScreensTest::TearDown();
}

void ListScreensTest::set_language(PropertiesImpl& skin, std::string const& lines)
{
    // The stream is a temporary, closed at the end of this statement, so the lines are on disk
    // before reload reads them.
    std::ofstream(device.host(u"\\Skins\\lang.txt"), std::ios::binary) << lines;
    ASSERT_TRUE(skin.reload(u"\\Skins\\lang.txt"));
}

void ListScreensTest::tick_frames(int frames)
{
    // Each step is 0.05, so the default five frames advance the application's time by 0.25.
    for (int i = 0; i < frames; ++i)
        app->tick(0.05);
}

} // namespace screens_test
