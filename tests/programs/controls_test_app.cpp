// A program of the phone for the controls' tests: a title bar over a kinetic list of rows (1,000
// unless CONTROLS_TEST_ROWS says otherwise) from the skin file that CONTROLS_TEST_SKIN names. It
// prints one line per event on its standard output:
//   "ready", "up V" (a pen release and the list's velocity after it, px/s), "fling V" (the list
//   started moving by itself), "rest TOP Y" (it came to rest with item TOP first, its scroll
//   position Y), "highlight P" (the keyboard bar came to rest at item position P), "chosen N",
//   "list reset", "list deleted", "quit".
// CONTROLS_TEST_CHOOSE: "reset" sets the list's count again in the adapter's row_chosen, "delete"
// deletes the list there. CONTROLS_TEST_EVENTS names a host file that receives the same lines.
// CONTROLS_TEST_SCREEN=rich shows the rich text screen instead: a bubble holding CONTROLS_TEST_TEXT
// as rich text (links in the accent, smileys of "%app_path%/smiles"); it says "link at X Y" for the
// centre of each link piece once laid out and "link TEXT" when a link is tapped.
// CONTROLS_TEST_SCREEN=edit shows a label edit instead (controls_edit.h, which lists its lines).
// CONTROLS_TEST_MENU_SKIN names a skin with the menu nodes: the ContextMenu key then opens a
// popup menu (controls_menu.h, which lists its lines).
// CONTROLS_TEST_SCREEN=choice, started from the install folder, loads the skin and language as the
// program does and offers their choice and the About screen (controls_choice.h lists its lines).
#include "controls_choice.h"
#include "controls_edit.h"
#include "controls_menu.h"

#include <toolkit/controls/vlist_element.h>
#include <toolkit/rich/link_listener.h>
#include <toolkit/rich/link_text_piece.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <device/display.h>
#include <device/sync.h>

#include <cmath>
#include "program_events.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

std::u16string const program_name = u"ControlsTest";

void say(std::string const& line) { program_events::say("CONTROLS_TEST_EVENTS", line); }

std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

class ControlsRow : public ListRow {
public:
    void bind_row(VListElement&, int) override
    {
        std::string const label = "Row " + std::to_string(row_index());
        set_property(u"#label", std::u16string(label.begin(), label.end()));
    }
};

class ControlsScreen : public Form, public ListAdapter {
public:
    ControlsScreen(PropertiesImpl const& properties, int rows)
        : m_properties(properties)
        , m_rows(rows)
        , m_choose(environment("CONTROLS_TEST_CHOOSE"))
    {
        if (!bind_to_node(properties, u"FormControls"))
            raise_node_not_found_in_skin(u"FormControls");
        bind_required_child(m_list, *this, u"list", nullptr);
        m_list->set_adapter(this);
        m_list->set_count(m_rows);
    }

    std::unique_ptr<ListRow> create_row(VListElement&, int) override
    {
        auto row = std::make_unique<ControlsRow>();
        if (!row->bind_to_node(m_properties, u"ControlsRow"))
            return nullptr;
        return row;
    }

    void row_chosen(VListElement& list, int index) override
    {
        say("chosen " + std::to_string(index));
        if (m_choose == "reset") {
            list.set_count(m_rows);
            say("list reset");
        } else if (m_choose == "delete") {
            m_list = nullptr;
            delete &list;
            say("list deleted");
        }
    }

    void tick(double seconds) override
    {
        Form::tick(seconds);
        if (!m_list)
            return;
        bool const moving = m_list->velocity() != 0.0;
        if (moving && !m_moving)
            say("fling " + std::to_string(int(m_list->velocity())));
        if (!moving && m_moving) {
            say("rest " + std::to_string(m_list->before_index() + 1) + " "
                + std::to_string(int(std::floor(m_list->scroll_position()))));
        }
        m_moving = moving;
        bool const gliding = m_list->highlight_velocity() != 0.0;
        if (!gliding && m_gliding) {
            char position[32];
            std::snprintf(position, sizeof position, "%g", m_list->highlight_position());
            say(std::string("highlight ") + position);
        }
        m_gliding = gliding;
    }

    bool on_pointer(PenEvent const& event) override
    {
        bool const taken = Form::on_pointer(event);
        if (!event.down)
            say("up " + std::string(m_list ? std::to_string(int(m_list->velocity())) : "none"));
        return taken;
    }

private:
    PropertiesImpl const& m_properties;
    int m_rows;
    std::string m_choose;
    VListElement* m_list = nullptr;
    bool m_moving = false;
    bool m_gliding = false;
};

std::string narrow(std::u16string const& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

class RichScreen : public Form, public LinkListener {
public:
    explicit RichScreen(PropertiesImpl const& properties)
    {
        if (!bind_to_node(properties, u"FormRich"))
            raise_node_not_found_in_skin(u"FormRich");
        bind_required_child(m_message, *this, u"message", nullptr);
        std::string const text = environment("CONTROLS_TEST_TEXT");
        FontDesc pressed = m_message->font().description();
        pressed.underline = true;
        m_message->append_rich_text(std::u16string(text.begin(), text.end()), m_smileys, m_message->font(),
            get_font(pressed), m_message->color(), Colour { 0x2A, 0x6F, 0xDB, 255 }, this);
    }

    void on_link(std::u16string const& text) override { say("link " + narrow(text)); }

    void paint(RenderSurface& surface, Point origin) override
    {
        Form::paint(surface, origin);
        if (m_told)
            return;
        m_told = true;
        for (std::size_t i = 0; i < m_message->child_count(); ++i) {
            Element const& piece = *m_message->child(i);
            if (dynamic_cast<LinkTextPiece const*>(&piece))
                say("link at " + std::to_string(piece.x() + piece.width() / 2) + " " + std::to_string(piece.y() + piece.height() / 2));
        }
    }

private:
    SmileySet m_smileys;
    RichTextElement* m_message = nullptr;
    bool m_told = false;
};

int run_choice(Application& application)
{
    PropertiesImpl properties;
    load_startup_language(properties, controls_choice::product_key);
    if (!load_startup_skin(properties, controls_choice::product_key, u"")) {
        say("no skin");
        return 1;
    }
    say("choice loaded " + controls_choice::file_or_none(properties.skin_file()) + " "
        + controls_choice::file_or_none(properties.file_name()));
    controls_choice::ChoiceMenu menu(application, properties, say);
    application.set_delegate(&menu);
    application.show_screen(menu.form(), false, true);
    say("ready");
    application.run();
    application.set_delegate(nullptr);
    say("quit");
    return 0;
}

} // namespace

int main()
{
    std::string const skin = environment("CONTROLS_TEST_SKIN");
    int const rows = std::getenv("CONTROLS_TEST_ROWS") ? std::atoi(std::getenv("CONTROLS_TEST_ROWS")) : 1000;
    Application application(program_name);
    application.set_gapi_input(false);
    application.use_gdi_display(false);
    application.use_direct_display(GetShellOrientation());
    if (environment("CONTROLS_TEST_SCREEN") == "choice")
        return run_choice(application);
    PropertiesImpl properties(std::u16string(skin.begin(), skin.end()), get_screen_metrics());
    if (!properties.has_skin()) {
        say("no skin " + skin);
        return 1;
    }
    std::unique_ptr<Form> screen;
    if (environment("CONTROLS_TEST_SCREEN") == "rich")
        screen = std::make_unique<RichScreen>(properties);
    else if (environment("CONTROLS_TEST_SCREEN") == "edit")
        screen = std::make_unique<controls_edit::EditScreen>(application, properties, std::u16string(skin.begin(), skin.end()), say);
    else
        screen = std::make_unique<ControlsScreen>(properties, rows);
    std::optional<controls_menu::ControlsMenu> menu;
    if (std::string const menu_skin = environment("CONTROLS_TEST_MENU_SKIN"); !menu_skin.empty()) {
        menu.emplace(application, menu_skin, say);
        if (!menu->ok()) {
            say("no skin " + menu_skin);
            return 1;
        }
        application.set_delegate(&*menu);
    }
    application.show_screen(*screen, false, true);
    say("ready");
    application.run();
    application.set_delegate(nullptr);
    say("quit");
    return 0;
}
