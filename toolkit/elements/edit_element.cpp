#include <toolkit/elements/edit_element.h>

#include <toolkit/elements/edit_keys.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/properties.h>

namespace {

// The application, when one exists (a tree can outlive it in tests and benchmarks).
Application* application() { return Application::instance(); }

} // namespace

EditElement::~EditElement()
{
    if (has_focus())
        application()->set_edit_focus(nullptr, true);
}

std::unique_ptr<Element> EditElement::create() { return std::make_unique<EditElement>(); }

void EditElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    TextElement::load(properties, node);
    m_background_color = properties.get_color(node, edit_keys::background_color.name, Colour { 0, 0, 0, 255 });
    m_capitalize = properties.get_int(node, edit_keys::capitalize.name, 0) != 0;
}

bool EditElement::has_focus() const
{
    Application* app = application();
    return app && app->get_focused_edit() == this;
}

void EditElement::take_focus()
{
    if (!has_focus() && application())
        application()->set_edit_focus(this, true);
}

void EditElement::set_text(std::u16string const& text)
{
    if (text == this->text())
        return;
    TextElement::set_text(text);
    if (has_focus())
        application()->set_edit_focus(this, true);
    if (m_listener)
        m_listener->on_text_changed(*this);
}

void EditElement::on_visibility_changed(bool visible)
{
    TextElement::on_visibility_changed(visible);
    if (!visible && has_focus())
        application()->set_edit_focus(nullptr, true);
}

void EditElement::layout_y()
{
    TextElement::layout_y();
    if (has_focus())
        application()->set_edit_focus(this, true);
}

bool EditElement::on_pointer(PenEvent const& event)
{
    if (event.down)
        take_focus();
    return true;
}

bool EditElement::on_char(std::u16string const& text)
{
    if (text.empty() || !has_focus())
        return true;
    mark_measures_stale();
    if (m_listener)
        m_listener->on_text_changed(*this);
    return true;
}
