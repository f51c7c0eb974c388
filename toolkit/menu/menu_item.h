// One entry of a popup menu, and the interface through which a menu asks its owner what to show.
// The menu knows no commands: each time it opens, or an item or a row button is chosen, it asks
// its MenuListener with that name; the listener fills the items (a menu to show) or carries the
// command out and leaves them empty (the menu then closes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The item name of the row that holds the About, Help, Minimize and Exit buttons; its row shows
// no text of its own.
constexpr std::u16string_view menu_item_four_buttons = u"Magic4Buttons";

struct MenuItem {
    MenuItem() = default;
    MenuItem(std::u16string name_, std::u16string text_)
        : name(std::move(name_))
        , text(std::move(text_))
    {
    }

    std::u16string name; // passed to the listener when chosen
    std::u16string text; // the label; empty: the language text of the name
    std::u16string item_node; // the row's skin node; empty: the menu's default item node
    bool enabled = true; // only enabled items can be chosen; a disabled row's node ends in "Disabled"
    bool separator = false; // shows the row's "separator" child
    bool checked = false; // shows the row's "checked" child
};

class MenuListener {
public:
    virtual ~MenuListener() = default;
    // menu is the owner the menu was made with; name the menu or command (empty when the user
    // cancelled the menu); title starts as the menu's title and may be changed; items starts
    // empty.
    virtual void on_menu(void* menu, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) = 0;
};
