/*
 * Shows one template as rich text, looked up by the row's index at each binding in a list that the
 * row refers to but does not own, so the list must outlive the row.
 */
#include <chat/screens/template_item.h>

#include <chat/chats/chat_store.h>
#include <chat/screens/screen_text.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/skin/form.h>

TemplateItem::TemplateItem(PropertiesImpl const& properties, std::vector<std::u16string> const& templates)
    : m_templates(templates)
{
    if (!bind_to_node(properties, u"TemplateItem"))
        raise_node_not_found_in_skin(u"TemplateItem");
    bind_required_child(m_text, *this, u"text", nullptr);
}

TemplateItem::~TemplateItem() = default;

void TemplateItem::bind_row(VListElement&, int)
{
    int const index = row_index();
    // The sign is tested first, as a negative index would turn into a huge size_t.
    bool const known = index >= 0 && std::size_t(index) < m_templates.size();
    show_rich_text(*m_text, known ? m_templates[std::size_t(index)] : std::u16string());
}
