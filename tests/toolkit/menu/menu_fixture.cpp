#include "menu_fixture.h"

#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>

#include <filesystem>
#include <fstream>

namespace menu_test {

using skin_test::TestNode;

namespace {

TestNode text(std::u16string const& id, std::u16string const& value = u"")
{
    TestNode node(u"text", id);
    node.font(u"font", skin_test::fixed_font_10);
    if (!value.empty())
        node.str(u"text", value);
    return node;
}

TestNode item_node(std::u16string const& marker)
{
    TestNode row(u"node");
    row.point(u"design_size", 0, row_height);
    row.child(text(u"#text")).child(TestNode(u"node", u"separator")).child(TestNode(u"node", u"checked"));
    row.child(TestNode(u"node", marker));
    return row;
}

TestNode four_buttons()
{
    TestNode row(u"node");
    row.point(u"design_size", 0, 2 * row_height);
    int x = 0;
    for (char16_t const* id : { u"About", u"Help", u"Minimize", u"Exit" }) {
        TestNode button(u"button", id);
        button.str(u"text", id).str(u"anchor_x", u"MIN_SIDE").point(u"border_min", std::int16_t(x), 0).point(u"design_size", 60, 0);
        button.child(text(u"#text"));
        row.child(button);
        x += 60;
    }
    row.child(text(u"#text", u"Own"));
    return row;
}

TestNode menu_node(bool variant)
{
    TestNode panel(u"node", u"panel");
    panel.str(u"visibility_animation", u"pop");
    panel.child(text(u"caption").str(u"anchor_y", u"MIN_SIDE").point(u"design_size", 0, list_top));
    TestNode list(u"vlist", u"vlist");
    list.point(u"border_min", 0, list_top).point(u"border_max", 0, 30);
    if (variant)
        list.point(u"scroll_border_min", 0, 7);
    panel.child(list);
    TestNode cancel(u"button", u"cancel");
    cancel.str(u"anchor_y", u"MAX_SIDE").point(u"design_size", 0, 30).str(u"text", u"Cancel");
    panel.child(cancel);
    return TestNode(u"node").child(panel);
}

} // namespace

std::vector<MenuItem> items_named(std::vector<std::u16string> const& names)
{
    std::vector<MenuItem> items;
    for (auto const& name : names)
        items.emplace_back(name, u"");
    return items;
}

MenuTest::MenuTest()
{
    std::filesystem::create_directories(device.host(u"\\Skins"));
    app.emplace(u"MenuTest");
    skin = load_skin(u"\\Skins\\menu.skin");
    base = std::make_unique<Form>();
    app->show_screen(*base, false, false);
}

MenuTest::~MenuTest()
{
    if (menu && app)
        app->close_screen(*menu, false);
    menu.reset();
    if (base && app)
        app->close_screen(*base, false);
    base.reset();
    app.reset();
}

std::unique_ptr<PropertiesImpl> MenuTest::load_skin(std::u16string const& file, bool variant)
{
    std::ofstream(device.host(file), std::ios::binary) << skin_test::test_skin_bytes({
        { u"Menu", menu_node(variant) },
        { u"Item", item_node(u"plain") },
        { u"ItemDisabled", item_node(u"greyed") },
        { u"Red", item_node(u"red") },
        { u"Four", four_buttons() },
    });
    ScreenMetrics metrics;
    metrics.dpi = 96;
    auto properties = std::make_unique<PropertiesImpl>(file, metrics);
    EXPECT_TRUE(properties->has_skin());
    return properties;
}

void MenuTest::set_language(std::string const& lines)
{
    std::ofstream(device.host(u"\\Skins\\lang.txt"), std::ios::binary) << lines;
    ASSERT_TRUE(skin->parse_file(u"\\Skins\\lang.txt"));
}

FormPopupMenu& MenuTest::make_menu()
{
    menu = std::make_unique<FormPopupMenu>(&listener, *skin, &listener, u"Menu", u"Item");
    return *menu;
}

void MenuTest::settle()
{
    for (int i = 0; i < 100; ++i) {
        app->tick(0.05);
        ScreenTransition const* animation = menu->panel()->visibility_animation();
        if (!animation || animation->direction() == 0)
            break;
    }
    app->tick(0.05);
}

void MenuTest::tap(int x, int y)
{
    PenEvent event;
    event.x = x;
    event.y = y;
    event.time = time += 100;
    event.down = true;
    app->on_pen_button(event);
    event.time = time += 50;
    event.down = false;
    app->on_pen_button(event);
}

ListRow* MenuTest::row_of(int index) const
{
    for (auto const& row : menu->vlist()->rows()) {
        if (row->row_index() == index)
            return row.get();
    }
    return nullptr;
}

void MenuTest::tap_item(int index)
{
    VListElement const& list = *menu->vlist();
    int y = list.y() + int(list.scroll_position());
    for (auto const& row : list.rows()) {
        if (row->row_index() == index) {
            tap(list.x() + 5, y + int(row->animated_height()) / 2);
            return;
        }
        y += int(row->animated_height());
    }
    ADD_FAILURE() << "item " << index << " is not realised";
}

std::u16string MenuTest::text_of(int index) const
{
    ListRow const* row = row_of(index);
    auto const* label = row ? find_child_as<TextElement>(*row, u"#text") : nullptr;
    return label ? label->text() : u"(none)";
}

bool MenuTest::on_stack() const
{
    int count = 0;
    for (auto const& entry : app->screens())
        count += entry.screen == menu.get();
    EXPECT_LE(count, 1);
    return count == 1;
}

} // namespace menu_test
