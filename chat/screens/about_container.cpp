/*
 * Shows the program's name and version as a single list row with two link buttons. The container
 * is its list's adapter: reload_skin() binds the elements and sets the row count, create_row()
 * supplies the row, and the row reads its texts back from the container in bind_row(). The row
 * keeps references to the container and its properties, so both must outlive it.
 */
#include <chat/screens/about_container.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>
#include <foundation/time/stopwatch.h>

#include <utility>

AboutContainer::AboutContainer(PropertiesImpl& properties, std::u16string version)
    : SkinListener(properties)
    , m_version(std::move(version))
{
    reload_skin(properties);
}

AboutContainer::~AboutContainer() = default;

// The pointers are cleared first, so a binding that throws halfway does not leave members pointing
// into the former element tree.
void AboutContainer::reload_skin(PropertiesImpl& properties)
{
    Stopwatch watch;
    m_panel = nullptr;
    m_list = nullptr;
    m_back = nullptr;
    if (!bind_to_node(properties, u"About"))
        raise_node_not_found_in_skin(u"About");
    bind_required_child(m_panel, *this, u"about_panel", nullptr);
    bind_required_child(m_list, *m_panel, u"list", nullptr);
    m_list->set_adapter(this);
    bind_child_or_throw(m_back, *m_panel, u"back", this);
    // Translated before the count is set, because a row bound from then on reads program_name().
    m_program_name = properties.translate(u"skin_ProgramName");
    m_list->set_count(1);
    get_log() << u"AboutContainer::reload_skin() = " << watch.elapsed() << u"\n";
}

std::unique_ptr<ListRow> AboutContainer::create_row(VListElement&, int)
{
    return std::make_unique<AboutElementTop>(*this, properties());
}

void AboutContainer::row_chosen(VListElement&, int) { }

void AboutContainer::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button != m_back)
        return;
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}

// The portal element is bound although no method here uses it afterwards, so a skin without it is
// refused.
AboutElementTop::AboutElementTop(AboutContainer& container, PropertiesImpl const& properties)
    : m_container(container)
    , m_properties(properties)
{
    if (!bind_to_node(properties, u"AboutElementTop"))
        raise_node_not_found_in_skin(u"AboutElementTop");
    bind_required_child(m_app, *this, u"app", nullptr);
    bind_required_child(m_version, *this, u"version", nullptr);
    bind_required_child(m_portal, *this, u"portal", nullptr);
    bind_child_or_throw(m_btn_portal, *this, u"btn_portal", this);
    bind_child_or_throw(m_quor, *this, u"quor", this);
}

void AboutElementTop::bind_row(VListElement&, int)
{
    m_app->set_text(m_container.program_name());
    m_version->set_text(m_properties.translate(u"Version") + u" " + m_container.version());
}

// The address is translated at the click, so it follows the language in use at that moment.
void AboutElementTop::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button == m_btn_portal)
        open_url(m_properties.translate(u"LOGO_URL"));
    else if (&button == m_quor)
        open_url(m_properties.translate(u"QUOR_LOGO_URL"));
}

void open_url(std::u16string const& url) { execute_file(u"iexplore.exe", url); }
