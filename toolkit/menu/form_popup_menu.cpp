#include <toolkit/menu/form_popup_menu.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/menu/menu_item_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Items are the same for the menu when their names are.
bool same_names(std::vector<MenuItem> const& a, std::vector<MenuItem> const& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](MenuItem const& x, MenuItem const& y) { return x.name == y.name; });
}

int count_of(std::vector<MenuItem> const& items) { return int(std::min<std::size_t>(items.size(), INT_MAX)); }

} // namespace

FormPopupMenu::FormPopupMenu(void* owner, PropertiesImpl& properties, MenuListener* listener, std::u16string menu_node,
    std::u16string item_node)
    : SkinListener(properties)
    , m_owner(owner)
    , m_menu_node(std::move(menu_node))
    , m_item_node(std::move(item_node))
    , m_listener(listener)
{
    reload_skin(properties);
}

FormPopupMenu::~FormPopupMenu() = default;

bool FormPopupMenu::shown() const
{
    Application const* application = Application::instance();
    if (!application)
        return false;
    auto const& screens = application->screens();
    return std::any_of(screens.begin(), screens.end(), [this](ScreenEntry const& entry) { return entry.screen == this; });
}

void FormPopupMenu::show_menu(std::u16string name, std::u16string title, bool open)
{
    if (open && shown())
        open = false;
    if (title.empty())
        title = properties().translate(name);
    std::vector<MenuItem> items;
    if (m_listener)
        m_listener->on_menu(m_owner, name, title, items);
    // The caller's item may live in the old list: it stays until this call ends.
    std::vector<MenuItem> const old = std::exchange(m_items, std::move(items));
    bool const same = !open && !m_items.empty() && same_names(old, m_items);
    if (m_caption)
        m_caption->set_text(title);
    if (same) {
        m_vlist->refresh_all();
        return;
    }
    m_panel->set_visible(false);
    m_vlist->set_count(count_of(m_items));
    Application* application = Application::instance();
    if (m_items.empty()) {
        if (application)
            application->close_screen(*this, true);
        return;
    }
    if (application) {
        if (open)
            application->show_screen(*this, true, true);
        else
            application->place_screen(*this);
    }
    m_panel->set_visible_animated(true);
}

void FormPopupMenu::reload_skin(PropertiesImpl& properties)
{
    m_panel = nullptr;
    m_caption = nullptr;
    m_vlist = nullptr;
    m_cancel = nullptr;
    bind_to_node(properties, m_menu_node);
    bind_required_child(m_panel, *this, u"panel", nullptr);
    m_caption = find_child_as<TextElement>(*this, u"caption");
    if (m_caption)
        m_caption->set_resize_listener(nullptr);
    bind_required_child(m_vlist, *this, u"vlist", nullptr);
    m_vlist->set_adapter(this);
    m_vlist->set_count(count_of(m_items));
    bind_child(m_cancel, *this, u"cancel", this);
}

std::unique_ptr<ListRow> FormPopupMenu::create_row(VListElement&, int) { return std::make_unique<MenuItemElement>(*this); }

void FormPopupMenu::row_chosen(VListElement&, int index)
{
    if (index < 0 || std::size_t(index) >= m_items.size() || !m_items[std::size_t(index)].enabled)
        return;
    MenuItem const& item = m_items[std::size_t(index)];
    show_menu(item.name, item.text, false);
}

bool FormPopupMenu::on_key(KeyEvent const& event)
{
    if (event.key == key_backspace && event.down) {
        cancel_menu();
        return true;
    }
    return Form::on_key(event);
}

void FormPopupMenu::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button == m_cancel)
        cancel_menu();
}

void FormPopupMenu::cancel_menu()
{
    std::u16string title;
    std::vector<MenuItem> items;
    if (m_listener)
        m_listener->on_menu(m_owner, std::u16string(), title, items);
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}
