// One row of the contact picker: the entry's name (or number) with the filter's match in the
// filtered colour, its number and kind label when the name says something else, and in multi mode
// a box that is ticked for a recipient, or the mark of the open chat's own number.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/skin/list_row.h>

#include <cstddef>
#include <string>

class FormContacts;
class PropertiesImpl;
class RichTextElement;

class ContactItem : public ListRow {
public:
    // Binds the skin node "ContactItem" (tolvar::NodeNotFoundInSkin without it) and its children
    // (tolvar::NodeNotFound for a missing one). The row reads its entry through the picker when it
    // binds, never keeping a pointer into the phone index.
    ContactItem(PropertiesImpl const& properties, int index, FormContacts& picker);
    ~ContactItem() override;

    void bind_row(VListElement& list, int fresh) override;

    Colour filtered_color() const { return m_filtered_color; }
    Colour type_color() const { return m_type_color; }

private:
    // The text plain when nothing matched (at npos, or an empty match), else the part before it
    // plain, the match in the filtered colour, the rest plain, all in the element's own font.
    void highlight(RichTextElement& element, std::u16string const& text, std::size_t at, std::size_t length) const;

    FormContacts& m_picker;
    RichTextElement* m_title { nullptr };
    RichTextElement* m_number { nullptr };
    Element* m_active { nullptr };
    Element* m_checkbox { nullptr };
    Element* m_checkbox_place { nullptr };
    Colour m_filtered_color { 0, 0, 0, 255 };
    Colour m_type_color { 0, 0, 0, 255 };
};
