/*
 * Draws one picker entry, marking where the filter matched. Every binding asks the picker for the
 * entry and the current filter text, so the row follows both without being told of a change. The
 * match is searched in lower-cased copies, and highlight then cuts the original text at the same
 * place.
 */
#include <chat/screens/contact_item.h>

#include <chat/screens/contact_filter.h>
#include <chat/screens/form_contacts.h>

#include <toolkit/rich/rich_text_element.h>
#include <toolkit/skin/properties.h>

#include <foundation/text/string_utils.h>

namespace {

// A skin without the node, or a node without the attribute, gives opaque black rather than an
// exception.
Colour node_colour(PropertiesImpl const& properties, std::u16string_view name)
{
    Colour const black { 0, 0, 0, 255 };
    SkinNodeRecord const* node = properties.find_node(name);
    return node ? properties.get_color(node, u"color", black) : black;
}

} // namespace

ContactItem::ContactItem(PropertiesImpl const& properties, int index, FormContacts& picker)
    : m_picker(picker)
{
    set_row_index(index);
    if (!bind_to_node(properties, u"ContactItem"))
        raise_node_not_found_in_skin(u"ContactItem");
    bind_required_child(m_title, *this, u"title", nullptr);
    bind_required_child(m_number, *this, u"number", nullptr);
    bind_required_child(m_active, *this, u"active", nullptr);
    bind_required_child(m_checkbox, *this, u"checkbox", nullptr);
    bind_required_child(m_checkbox_place, *this, u"checkbox_place", nullptr);
    m_checkbox_place->set_visible(picker.multi());
    m_filtered_color = node_colour(properties, u"filtered_color");
    m_type_color = node_colour(properties, u"type_color");
}

ContactItem::~ContactItem() = default;

void ContactItem::highlight(RichTextElement& element, std::u16string const& text, std::size_t at, std::size_t length) const
{
    // The bound on the position also keeps substr from throwing when it lies past the end of the
    // text.
    if (at == std::u16string::npos || length == 0 || at >= text.size()) {
        element.set_text(text);
        return;
    }
    element.clear_fragments();
    Font const& font = element.font();
    // Empty pieces are skipped. For "Joan Ann" with a match at 5 of length 2, "Joan " is plain,
    // "An" coloured and "n" plain.
    if (at > 0)
        element.append_plain_text(text.substr(0, at), font, element.color());
    element.append_plain_text(text.substr(at, length), font, m_filtered_color);
    if (at + length < text.size())
        element.append_plain_text(text.substr(at + length), font, element.color());
}

void ContactItem::bind_row(VListElement&, int)
{
    std::optional<FormContacts::RowEntry> const row = m_picker.row_entry(row_index());
    if (!row) {
        // The index changed under the list: the picker lists it again at once.
        m_title->set_text(u"");
        m_number->set_visible(false);
        m_active->set_visible(false);
        m_checkbox->set_visible(false);
        return;
    }
    ContactPhone const& entry = row->entry;
    std::u16string const filter = to_lower(m_picker.filter_text());
    std::size_t const length = filter.size();

    // Further numbers of the same contact hide the title, so the name stands once above them.
    m_title->set_visible(!row->same_contact);
    // An empty filter would be found at 0, so it is turned into npos to mean no match.
    std::size_t const in_number = filter.empty() ? std::u16string::npos : to_lower(entry.number).find(filter);
    if (entry.name.empty() || entry.name == entry.number) {
        highlight(*m_title, entry.number, in_number, length);
    } else {
        std::size_t const in_name = filter.empty() ? std::u16string::npos : find_at_word_start(to_lower(entry.name), filter);
        highlight(*m_title, entry.name, in_name, length);
    }

    // The second line appears only when it adds something: a nameless entry, or one whose name is
    // its number, already shows the number as its title.
    bool const both = !entry.name.empty() && !entry.number.empty() && entry.name != entry.number;
    if (both) {
        highlight(*m_number, entry.number, in_number, length);
        // The label comes after the highlighted number, so it takes the type colour and is never
        // part of a match.
        if (!entry.label.empty())
            m_number->append_plain_text(u" " + entry.label, m_number->font(), m_type_color);
    }
    m_number->set_visible(both);

    m_active->set_visible(false);
    m_checkbox->set_visible(false);
    // Both marks were just switched off, so at most one comes back, and the chat's own number wins
    // over a tick.
    if (m_picker.multi()) {
        if (m_picker.is_own_number(entry))
            m_active->set_visible(true);
        else
            m_checkbox->set_visible(entry.match != 0);
    }
}
