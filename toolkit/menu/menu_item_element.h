// MenuItemElement: one row of a popup menu's list. It binds to its item's node (the menu's
// default item node unless the item names one, with "Disabled" appended for a disabled item),
// shows the label in "#text" and the optional "separator" and "checked" children, and binds the
// optional buttons "About", "Help", "Minimize" and "Exit", whose clicks go to the menu as
// commands of their ids. A row holding all four buttons is left out of the list's visible ranges
// and highlight.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/skin/list_row.h>

class ButtonElement;
class FormPopupMenu;

class MenuItemElement : public ListRow, public ButtonListener {
public:
    explicit MenuItemElement(FormPopupMenu& menu);
    ~MenuItemElement() override;

    // The list's binding: bind_menu_item.
    void bind_row(VListElement& list, int fresh) override;
    // Fills the row for the menu's item at row_index; a missing node raises
    // tolvar::NodeNotFoundInSkin.
    void bind_menu_item();
    void on_click(ButtonElement& button, ButtonEvent const& event) override;
    // The button's id and text go to the menu as a choice (show_menu, not open).
    void show_menu(ButtonElement& button);

    ButtonElement* about_button() const { return m_about_button; }
    ButtonElement* help_button() const { return m_help_button; }
    ButtonElement* minimize_button() const { return m_minimize_button; }
    ButtonElement* exit_button() const { return m_exit_button; }

private:
    FormPopupMenu& m_menu;
    ButtonElement* m_about_button { nullptr };
    ButtonElement* m_help_button { nullptr };
    ButtonElement* m_minimize_button { nullptr };
    ButtonElement* m_exit_button { nullptr };
};
