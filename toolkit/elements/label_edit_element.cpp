#include <toolkit/elements/label_edit_element.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/edit_keys.h>
#include <toolkit/skin/properties.h>
#include <toolkit/skin/skin_exceptions.h>

LabelEditElement::~LabelEditElement() = default;

std::unique_ptr<Element> LabelEditElement::create() { return std::make_unique<LabelEditElement>(); }

void LabelEditElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    std::u16string const none;
    std::u16string const hint_text = properties.translate(properties.get_string(node, label_edit_keys::text.name, none));
    m_edit = dynamic_cast<EditElement*>(find_child(u"#edit"));
    if (!m_edit)
        throw tolvar::NodeNotFound { id(), u"#edit" };
    m_edit->set_listener(this);
    m_edit->set_resize_listener(this);
    auto* hint = dynamic_cast<TextElement*>(find_child(u"#text"));
    if (!hint)
        throw tolvar::NodeNotFound { id(), u"#text" };
    m_hint = hint;
    hint->set_resize_listener(nullptr);
    hint->set_text(hint_text);
    m_clear = dynamic_cast<ButtonElement*>(find_child(u"clear"));
    if (m_clear) {
        m_clear->set_listener(this);
        m_clear->set_resize_listener(this);
    }
    show_hint_or_clear();
}

void LabelEditElement::show_hint_or_clear()
{
    bool const empty = m_edit->text().empty();
    m_hint->set_visible(empty);
    if (m_clear)
        m_clear->set_visible(!empty);
}

void LabelEditElement::on_text_changed(EditElement& edit)
{
    if (&edit != m_edit)
        return;
    show_hint_or_clear();
    if (m_listener)
        m_listener->on_text_changed(edit);
}

void LabelEditElement::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button == m_clear && m_edit)
        m_edit->set_text({});
}
