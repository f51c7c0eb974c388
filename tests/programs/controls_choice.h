// The controls test program's skin and language choice (CONTROLS_TEST_SCREEN=choice), started
// from the install folder, standing in for the main chat list until it exists: at start it loads
// the language and the skin as the program does (product key "Parvela"), shows a test form on the
// splash node, and the ContextMenu key opens a popup menu whose every name goes to the language
// and skin handlers; a true result sends the skin reload, and "About" opens the About screen.
// Lines it says, besides those of controls_menu.h's menus:
//   "choice loaded SKIN LANGUAGE" at start (the files as loaded, or "none"),
//   "reloaded SKIN LANGUAGE" after each reload,
//   "about button ID X Y" for "btn_portal", "quor" and "back" once the About screen has come in
//   after each binding, "about closed" when it has gone.
#pragma once

#include "controls_menu.h"

#include <chat/screens/about_container.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/skin_choice.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <string>
#include <vector>

namespace controls_choice {

using controls_menu::Say;
using controls_menu::narrow;

std::u16string const product_key = u"Parvela";

inline std::string file_or_none(std::u16string const& file) { return file.empty() ? "none" : narrow(file); }

// The test form: the splash node, rebound on every reload.
class ChoiceForm : public Form, public SkinListener {
public:
    explicit ChoiceForm(PropertiesImpl& properties)
        : SkinListener(properties)
    {
        reload_skin(properties);
    }
    void reload_skin(PropertiesImpl& properties) override
    {
        if (!bind_to_node(properties, u"FormSplash"))
            raise_node_not_found_in_skin(u"FormSplash");
    }
};

// The About screen, telling where its buttons are once it has come in.
class ToldAbout : public AboutContainer {
public:
    ToldAbout(PropertiesImpl& properties, Say say)
        : AboutContainer(properties, u"1.22")
        , m_say(std::move(say))
    {
    }
    void reload_skin(PropertiesImpl& properties) override
    {
        AboutContainer::reload_skin(properties);
        m_told = false;
    }
    void tick(double seconds) override
    {
        AboutContainer::tick(seconds);
        if (m_told || list()->rows().empty())
            return;
        m_told = true;
        Element const& row = *list()->rows().front();
        int const top = list()->y() + int(list()->scroll_position());
        for (char16_t const* id : { u"btn_portal", u"quor" }) {
            Element const* button = row.find_child(id);
            m_say("about button " + narrow(id) + " " + std::to_string(list()->x() + button->x() + button->width() / 2) + " "
                + std::to_string(top + button->y() + button->height() / 2));
        }
        m_say("about button back " + controls_menu::centre_of(*back()));
    }

private:
    Say m_say;
    bool m_told = false;
};

// Says "reloaded ..." when the reload reaches it: made last, it hears it last.
class ReloadTeller : public SkinListener {
public:
    ReloadTeller(PropertiesImpl& properties, Say say)
        : SkinListener(properties)
        , m_say(std::move(say))
    {
    }
    void reload_skin(PropertiesImpl& properties) override
    {
        m_say("reloaded " + file_or_none(properties.skin_file()) + " " + file_or_none(properties.file_name()));
    }

private:
    Say m_say;
};

class ChoiceMenu : public AppDelegate, public MenuListener {
public:
    ChoiceMenu(Application& application, PropertiesImpl& properties, Say say)
        : m_application(application)
        , m_properties(properties)
        , m_say(std::move(say))
        , m_form(properties)
        , m_menu(properties, *this, [this] { controls_menu::tell_menu_rows(m_menu, m_say); })
        , m_about(properties, m_say)
        , m_teller(properties, m_say)
    {
    }
    ~ChoiceMenu() override
    {
        m_application.close_screen(m_menu, false);
        m_application.close_screen(m_about, false);
    }

    Form& form() { return m_form; }

    int on_key(KeyEvent const& event) override
    {
        if (event.key != key_context_menu)
            return 0;
        if (event.down)
            m_menu.show_menu(u"Main", m_properties.translate(u"skin_ProgramName"), true);
        return 1;
    }

    void on_screen_closed(Element& screen) override
    {
        if (&screen == &m_menu)
            m_say("menu closed");
        if (&screen == &m_about)
            m_say("about closed");
    }

    void on_menu(void*, std::u16string const& name, std::u16string&, std::vector<MenuItem>& items) override
    {
        m_say(name.empty() ? "menu cancelled" : "menu " + narrow(name));
        PropertiesImpl& live = m_properties;
        if (handle_language_menu(live, product_key, name, items, u"MenuElement")
            || handle_skin_menu(live, product_key, name, items, u"MenuElement")) {
            live.send_reload_skin();
            return;
        }
        if (name == u"Main") {
            if (has_several_languages())
                items.emplace_back(u"Language", u"");
            if (has_several_skins())
                items.emplace_back(u"Skin", u"");
            items.emplace_back(u"About", u"");
        } else if (name == u"About") {
            m_application.show_screen(m_about, false, true);
        }
    }

private:
    Application& m_application;
    PropertiesImpl& m_properties;
    Say m_say;
    ChoiceForm m_form;
    controls_menu::SettlingMenu m_menu;
    ToldAbout m_about;
    ReloadTeller m_teller;
};

} // namespace controls_choice
