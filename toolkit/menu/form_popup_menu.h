// FormPopupMenu: the skinned popup list menu. A popup screen bound to the menu node: a "panel"
// (shown through its visibility animation each time a menu or submenu comes in), an optional
// "caption" with the title, a "vlist" of MenuItemElement rows and an optional "cancel" button.
// Screens open it with show_menu(name, empty or a title, true); choices inside it call
// show_menu(..., false), which replaces the list by the listener's new items (a submenu),
// rebinds the rows in place when the names are the same (a check mark changes), or closes the
// menu when the listener gives none. Backspace and cancel tell the listener an empty name, then
// close. The listener may rebuild the skin from inside its on_menu; the menu rebinds then and
// goes on with the new tree. Main thread only.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/menu/menu_item.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <string>
#include <vector>

class ButtonElement;
class TextElement;
class VListElement;

class FormPopupMenu : public SkinListener, public Form, public ListAdapter, public ButtonListener {
public:
    // Joins the properties' skin listeners and binds to the menu node (reload_skin). owner is
    // given back to the listener as its menu argument; the listener is not owned.
    FormPopupMenu(void* owner, PropertiesImpl& properties, MenuListener* listener, std::u16string menu_node,
        std::u16string item_node);
    ~FormPopupMenu() override;

    // Asks the listener for the items of name and shows them: as a new popup when open (unless
    // the menu is shown already, which then counts as not open: a screen is never on the stack
    // twice), in place otherwise; no items close the menu. An empty title is the language text
    // of name.
    void show_menu(std::u16string name, std::u16string title, bool open);

    // Rebinds to the menu node: "panel" and "vlist" required (tolvar::NodeNotFound), "caption"
    // and "cancel" optional. The list keeps showing the current items.
    void reload_skin(PropertiesImpl& properties) override;
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;
    // An enabled item's name goes to show_menu; a disabled one does nothing.
    void row_chosen(VListElement& list, int index) override;
    // A Backspace press cancels the menu; other keys go to the children.
    bool on_key(KeyEvent const& event) override;
    // The cancel button cancels the menu.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    // Whether the menu is on the application's screen stack.
    bool shown() const;

    void* owner() const { return m_owner; }
    MenuListener* listener() const { return m_listener; }
    std::u16string const& menu_node() const { return m_menu_node; }
    std::u16string const& item_node() const { return m_item_node; }
    std::vector<MenuItem> const& items() const { return m_items; }
    Element* panel() const { return m_panel; }
    TextElement* caption() const { return m_caption; }
    VListElement* vlist() const { return m_vlist; }
    ButtonElement* cancel() const { return m_cancel; }

private:
    // The listener hears the empty name; the menu closes.
    void cancel_menu();

    void* m_owner;
    std::u16string m_menu_node;
    std::u16string m_item_node;
    MenuListener* m_listener;
    std::vector<MenuItem> m_items;
    Element* m_panel { nullptr };
    TextElement* m_caption { nullptr };
    VListElement* m_vlist { nullptr };
    ButtonElement* m_cancel { nullptr };
};
