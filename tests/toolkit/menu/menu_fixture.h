// A popup menu on the application's screen stack over a plain full screen, on a test skin: a
// "Menu" node whose panel pops in, holding a caption, the list (rows 20 pixels high from y 20)
// and a cancel button at the bottom; item nodes with a "#text", a "separator" and a "checked"
// child, their "Disabled" forms, and a four-button row. The listener answers from a table of
// menus and records what it was asked.
#pragma once

#include "support/test_device.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/shell/application.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menu_test {

constexpr int row_height = 20;
constexpr int list_top = 20;

struct Asked {
    void* menu;
    std::u16string name;
    std::u16string title;
};

class TableListener : public MenuListener {
public:
    void on_menu(void* menu, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) override
    {
        asked.push_back({ menu, name, title });
        auto const found = menus.find(name);
        if (found != menus.end())
            items = found->second;
        if (on_asked)
            on_asked(name, title, items);
    }

    std::map<std::u16string, std::vector<MenuItem>> menus;
    std::vector<Asked> asked;
    std::function<void(std::u16string const&, std::u16string&, std::vector<MenuItem>&)> on_asked;
};

// Items named by their names, with empty texts.
std::vector<MenuItem> items_named(std::vector<std::u16string> const& names);

class MenuTest : public test::DeviceTest {
protected:
    MenuTest();
    ~MenuTest() override;

    // The menu skin, written to the file and loaded at dpi class 0; the variant's list has a
    // scroll border of 7 at its top.
    std::unique_ptr<PropertiesImpl> load_skin(std::u16string const& file, bool variant = false);
    // Writes a language file and reads it into the skin's table.
    void set_language(std::string const& lines);
    FormPopupMenu& make_menu();

    // Ticks the application until the panel's animation is over.
    void settle();
    // A tap at the point, through the application (the top screen gets it).
    void tap(int x, int y);
    // A tap on the list's row that shows the item (which must be realised).
    void tap_item(int index);
    // The realised row of the item, or null.
    ListRow* row_of(int index) const;
    std::u16string text_of(int index) const;
    bool on_stack() const;

    std::optional<Application> app;
    std::unique_ptr<PropertiesImpl> skin;
    std::unique_ptr<Form> base;
    TableListener listener;
    std::unique_ptr<FormPopupMenu> menu;
    int time = 1000;
};

} // namespace menu_test
