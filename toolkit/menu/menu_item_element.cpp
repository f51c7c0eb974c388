#include <toolkit/menu/menu_item_element.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/menu/form_popup_menu.h>

#include <foundation/log/log.h>

MenuItemElement::MenuItemElement(FormPopupMenu& menu)
    : m_menu(menu)
{
}

MenuItemElement::~MenuItemElement() = default;

void MenuItemElement::bind_row(VListElement&, int) { bind_menu_item(); }

void MenuItemElement::bind_menu_item()
{
    std::vector<MenuItem> const& items = m_menu.items();
    if (row_index() < 0 || std::size_t(row_index()) >= items.size()) {
        get_log() << u"MenuItemElement::bind_menu_item no item " << row_index() << u"\n";
        return;
    }
    MenuItem const& item = items[std::size_t(row_index())];
    std::u16string node = item.item_node.empty() ? m_menu.item_node() : item.item_node;
    if (!item.enabled)
        node += u"Disabled";
    m_about_button = nullptr;
    m_help_button = nullptr;
    m_minimize_button = nullptr;
    m_exit_button = nullptr;
    PropertiesImpl const& properties = m_menu.properties();
    if (!bind_to_node(properties, node))
        raise_node_not_found_in_skin(node);
    if (item.name != menu_item_four_buttons)
        set_property(u"#text", item.text.empty() ? properties.translate(item.name) : item.text);
    for (auto const& [id, on] : { std::pair { u"separator", item.separator }, std::pair { u"checked", item.checked } }) {
        if (Element* child = find_child(id)) {
            child->set_resize_listener(nullptr);
            child->set_visible(on);
        }
    }
    bind_child(m_about_button, *this, u"About", this);
    bind_child(m_help_button, *this, u"Help", this);
    bind_child(m_minimize_button, *this, u"Minimize", this);
    bind_child(m_exit_button, *this, u"Exit", this);
    set_shown(!(m_about_button && m_help_button && m_minimize_button && m_exit_button));
}

void MenuItemElement::on_click(ButtonElement& button, ButtonEvent const&) { show_menu(button); }

void MenuItemElement::show_menu(ButtonElement& button)
{
    // Copied first: the choice may rebuild the row and the button with it.
    m_menu.show_menu(button.id(), button.text(), false);
}
