// A program of the phone for the controls' tests: a title bar over a kinetic list of rows (1,000
// unless CONTROLS_TEST_ROWS says otherwise) from the skin file that CONTROLS_TEST_SKIN names. It
// prints one line per event on its standard output:
//   "ready", "up V" (a pen release and the list's velocity after it, px/s), "fling V" (the list
//   started moving by itself), "rest TOP Y" (it came to rest with item TOP first, its scroll
//   position Y), "highlight P" (the keyboard bar came to rest at item position P), "chosen N",
//   "list reset", "list deleted", "quit".
// CONTROLS_TEST_CHOOSE: "reset" sets the list's count again in the adapter's row_chosen, "delete"
// deletes the list there. CONTROLS_TEST_EVENTS names a host file that receives the same lines.
#include <toolkit/controls/vlist_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <device/display.h>
#include <device/sync.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::u16string const program_name = u"ControlsTest";

void say(std::string const& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (char const* path = std::getenv("CONTROLS_TEST_EVENTS")) {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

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

} // namespace

int main()
{
    std::string const skin = environment("CONTROLS_TEST_SKIN");
    int const rows = std::getenv("CONTROLS_TEST_ROWS") ? std::atoi(std::getenv("CONTROLS_TEST_ROWS")) : 1000;
    Application application(program_name);
    application.set_gapi_input(false);
    application.use_gdi_display(false);
    application.use_direct_display(GetShellOrientation());
    PropertiesImpl properties(std::u16string(skin.begin(), skin.end()), get_screen_metrics());
    if (!properties.has_skin()) {
        say("no skin " + skin);
        return 1;
    }
    ControlsScreen screen(properties, rows);
    application.show_screen(screen, false, true);
    say("ready");
    application.run();
    say("quit");
    return 0;
}
