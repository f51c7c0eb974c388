// TemplateItem: a row of the templates list, bound to the skin node "TemplateItem" with its
// required rich text "text". It keeps no text of its own: each binding reads the template at the
// row's current index, so rows stay right while the list shifts them on inserts and deletes.
#pragma once

#include <toolkit/skin/list_row.h>

#include <string>
#include <vector>

class PropertiesImpl;
class RichTextElement;

class TemplateItem : public ListRow {
public:
    // Binds to "TemplateItem" (tolvar::NodeNotFoundInSkin) and its "text" (tolvar::NodeNotFound).
    TemplateItem(PropertiesImpl const& properties, std::vector<std::u16string> const& templates);
    ~TemplateItem() override;

    // The template at the row's index as rich text with the chat store's smileys; an index out
    // of range shows nothing.
    void bind_row(VListElement& list, int fresh) override;

    RichTextElement* text() const { return m_text; }

private:
    std::vector<std::u16string> const& m_templates;
    RichTextElement* m_text { nullptr };
};
