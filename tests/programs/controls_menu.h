// The controls test program's popup menu, on the skin that CONTROLS_TEST_MENU_SKIN names (the
// default skin, whose menu nodes the screens use). The ContextMenu key opens it over the list: the
// program's AppDelegate hears that key first (the soft keys come as hotkeys straight to the top
// screen). Its items: the four-button row, "Sound" (a check mark that changes in place), "More"
// (a submenu with a red item, a disabled one and "Back"), "Long" (10,000 items) and "Skin"
// (loads the menu's skin again from its own choice, deleting the list and the row it came from).
// Lines it says:
//   "menu NAME" each time the listener is asked ("menu cancelled" for Backspace and cancel),
//   "menu settled N" when a menu of N items has come in, then "menu row INDEX NAME X Y" for each
//   row wholly in view (X Y: its middle on the screen), each followed by "menu button ID X Y" for
//   the buttons it holds, and "menu cancel X Y";
//   "menu highlight P" when the keyboard bar has come to rest at item position P;
//   "menu closed".
#pragma once

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/menu/menu_item_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/properties.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace controls_menu {

using Say = std::function<void(std::string const&)>;

inline std::string narrow(std::u16string const& text) { return std::string(text.begin(), text.end()); }
inline std::u16string widen(std::string const& text) { return std::u16string(text.begin(), text.end()); }
inline std::string centre_of(Element const& element)
{
    return std::to_string(element.x() + element.width() / 2) + " " + std::to_string(element.y() + element.height() / 2);
}

// Says "menu settled N", the rows wholly in view with their buttons, and the cancel button.
inline void tell_menu_rows(FormPopupMenu const& menu, Say const& say)
{
    VListElement const& list = *menu.vlist();
    say("menu settled " + std::to_string(list.item_count()));
    int y = list.y() + int(list.scroll_position());
    for (auto const& row : list.rows()) {
        int const height = int(row->animated_height());
        std::size_t const index = std::size_t(row->row_index());
        if (y + height > list.y() + list.height() || index >= menu.items().size())
            break;
        std::string const place = std::to_string(list.x() + list.width() / 2) + " " + std::to_string(y + height / 2);
        say("menu row " + std::to_string(index) + " " + narrow(menu.items()[index].name) + " " + place);
        auto const* item = static_cast<MenuItemElement const*>(row.get());
        for (ButtonElement const* button :
            { item->about_button(), item->help_button(), item->minimize_button(), item->exit_button() }) {
            // Rows lie at (0, 0) in their own coordinates: the list's band moves them.
            if (button) {
                say("menu button " + narrow(button->id()) + " " + std::to_string(list.x() + button->x() + button->width() / 2)
                    + " " + std::to_string(y + button->y() + button->height() / 2));
            }
        }
        y += height;
    }
    if (ButtonElement const* cancel = menu.cancel())
        say("menu cancel " + centre_of(*cancel));
}

// The menu, telling when its panel has come in.
// The menu, telling when its panel has come in and when its keyboard bar has come to rest.
class SettlingMenu : public FormPopupMenu {
public:
    SettlingMenu(PropertiesImpl& properties, MenuListener& listener, std::function<void()> settled,
        std::function<void(double)> rested = {})
        : FormPopupMenu(this, properties, &listener, u"Menu", u"MenuElement")
        , m_settled(std::move(settled))
        , m_rested(std::move(rested))
    {
    }

    void tick(double seconds) override
    {
        FormPopupMenu::tick(seconds);
        ScreenTransition const* animation = panel()->visibility_animation();
        bool const moving = animation && animation->direction() != 0;
        if (m_moving && !moving)
            m_settled();
        m_moving = moving;
        bool const gliding = vlist()->highlight_velocity() != 0.0;
        if (m_gliding && !gliding && m_rested)
            m_rested(vlist()->highlight_position());
        m_gliding = gliding;
    }

private:
    std::function<void()> m_settled;
    std::function<void(double)> m_rested;
    bool m_moving = false;
    bool m_gliding = false;
};

class ControlsMenu : public AppDelegate, public MenuListener {
public:
    ControlsMenu(Application& application, std::string const& skin_file, Say say)
        : m_application(application)
        , m_skin_file(widen(skin_file))
        , m_properties(m_skin_file, get_screen_metrics())
        , m_say(std::move(say))
    {
        if (m_properties.has_skin())
            m_menu = std::make_unique<SettlingMenu>(m_properties, *this, [this] { tell_rows(); }, [this](double position) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", position);
                m_say(std::string("menu highlight ") + text);
            });
    }
    ~ControlsMenu() override
    {
        if (m_menu)
            m_application.close_screen(*m_menu, false);
    }

    bool ok() const { return m_menu != nullptr; }

    int on_key(KeyEvent const& event) override
    {
        if (event.key != key_context_menu)
            return 0;
        if (event.down)
            m_menu->show_menu(u"Main", u"Controls menu", true);
        return 1;
    }

    void on_screen_closed(Element& screen) override
    {
        if (&screen == m_menu.get())
            m_say("menu closed");
    }

    void on_menu(void*, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) override
    {
        m_say(name.empty() ? "menu cancelled" : "menu " + narrow(name));
        if (name == u"Sound")
            m_sound = !m_sound;
        if (name == u"Main" || name == u"Sound" || name == u"Back") {
            title = u"Controls menu";
            items = main_items();
        } else if (name == u"More") {
            MenuItem red(u"DeleteAll", u"Delete everything");
            red.item_node = u"MenuElementRed";
            MenuItem locked(u"Locked", u"Locked option");
            locked.enabled = false;
            items = { red, locked, MenuItem(u"Back", u"Back") };
        } else if (name == u"Long") {
            for (int i = 0; i < 10000; ++i)
                items.emplace_back(widen("Item " + std::to_string(i)), u"");
        } else if (name == u"Skin") {
            Properties::load_skin(m_properties, m_skin_file, get_screen_metrics());
            m_properties.send_reload_skin();
        }
    }

private:
    std::vector<MenuItem> main_items() const
    {
        MenuItem four(std::u16string(menu_item_four_buttons), u"");
        four.item_node = u"MenuElement4Buttons";
        MenuItem sound(u"Sound", u"Sound");
        sound.checked = m_sound;
        MenuItem more(u"More", u"More options");
        more.separator = true;
        return { four, sound, more, MenuItem(u"Long", u"10,000 items"), MenuItem(u"Skin", u"Load the skin again") };
    }

    void tell_rows() { tell_menu_rows(*m_menu, m_say); }

    Application& m_application;
    std::u16string m_skin_file;
    PropertiesImpl m_properties;
    Say m_say;
    std::unique_ptr<SettlingMenu> m_menu;
    bool m_sound = false;
};

} // namespace controls_menu
