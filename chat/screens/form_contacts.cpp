/*
 * Keeps a filtered view of the store's phone index and turns a tapped row, a ruler letter or a
 * typed number into an action on it. The view is a vector of positions in the index, valid only
 * together with the revision recorded beside it. Opening, typing and a changed index all lead to
 * refresh, which rebuilds the positions and derives the row count and the ruler's letters from
 * them. Rows ask back through row_entry when they bind, and choices go either to the index's match
 * flags or to the owner.
 */
#include <chat/screens/form_contacts.h>

#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>
#include <chat/screens/contact_filter.h>
#include <chat/screens/contact_item.h>
#include <chat/screens/contact_picker_owner.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>

#include <foundation/text/string_utils.h>

#include <algorithm>

namespace {

// Digits, spaces, "+" and "-" only, and something of them.
bool looks_like_number(std::u16string const& text)
{
    // all_of is true for an empty range, hence the separate test. "+49 170-12" passes and "Ann 2"
    // does not. A text of signs and spaces alone also passes, so add_typed_number makes its own
    // check on the key.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-';
    });
}

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// filter_text returns a reference, so it needs an object that outlives the call for when there is
// no edit field.
std::u16string const empty_text;

} // namespace

FormContacts::FormContacts(PropertiesImpl& properties, ContactPickerOwner& owner)
    : SkinListener(properties)
    , m_store(*ChatStore::instance())
    , m_owner(owner)
    , m_ruler(*this, u"AlphabetRulerText")
{
    reload_skin(properties);
}

FormContacts::~FormContacts() = default;

void FormContacts::reload_skin(PropertiesImpl& properties)
{
    // If a binding below throws, the members not yet reached stay null instead of pointing at the
    // former children.
    m_title = nullptr;
    m_list = nullptr;
    m_edit = nullptr;
    m_close = m_add = m_write = m_add_button = nullptr;
    m_hint = nullptr;
    if (!bind_to_node(properties, u"FormContacts"))
        raise_node_not_found_in_skin(u"FormContacts");
    bind_required_child(m_title, *this, u"title", this);
    bind_required_child(m_list, *this, u"list", this);
    m_list->set_adapter(this);
    bind_required_child(m_edit, *this, u"edit", this);
    m_edit->set_listener(this);
    bind_child_or_throw(m_close, *this, u"btnClose", this);
    bind_child_or_throw(m_write, *this, u"btnWrite", this);
    bind_child_or_throw(m_add, *this, u"btnAdd", this);
    bind_required_child(m_hint, *this, u"hint", nullptr);
    // m_add_button is an alias for one of the two buttons, so it has to be set again whenever they
    // are rebound or the mode changes.
    m_add_button = m_multi ? m_add : m_write;
    // The new edit field is empty: no number to add.
    m_add->set_visible(false);
    m_write->set_visible(false);
    m_ruler.load(*this, properties);
    // Comes last because refresh uses the title, list, hint and ruler without testing them.
    refresh();
}

void FormContacts::open(bool multi)
{
    // The mode and its button are switched before clear_filter, which hides whichever button
    // m_add_button names; refresh then hides the other one.
    m_multi = multi;
    m_add_button = m_multi ? m_add : m_write;
    clear_filter();
    refresh();
}

void FormContacts::clear_filter()
{
    if (!m_edit)
        return;
    m_edit->set_text(u"");
    m_add_button->set_visible(false);
}

std::u16string const& FormContacts::filter_text() const { return m_edit ? m_edit->text() : empty_text; }

void FormContacts::filter_contacts()
{
    PhoneList const& entries = m_store.phone_index().entries();
    // The filter is lowered once for the whole pass, not for each entry.
    std::u16string const filter = to_lower(filter_text());
    m_filtered.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (contact_matches(entries[i], filter))
            m_filtered.push_back(i);
    }
    // Recorded with the positions it belongs to; stale compares it with the index's current
    // revision.
    m_revision = m_store.phone_index().revision();
}

void FormContacts::refresh()
{
    filter_contacts();
    m_list->set_count(int(m_filtered.size()));
    m_title->set_text(properties().translate(m_multi ? u"Recipients" : u"Recipient"));
    // Just the other mode's button is hidden here. The current one is left to on_text_changed and
    // clear_filter, so a refresh from tick does not take it away from a user who has typed a
    // number.
    m_add_button = m_multi ? m_add : m_write;
    (m_multi ? m_write : m_add)->set_visible(false);
    m_hint->set_visible(false);

    // The letters come from the filtered rows, by the same first_letter of shown_name that
    // on_letter searches with. The two must stay alike, or a letter on the ruler would find no
    // row.
    PhoneList const& entries = m_store.phone_index().entries();
    std::vector<std::u16string> letters;
    for (std::size_t position : m_filtered) {
        std::u16string const letter = first_letter(shown_name(entries[position]));
        if (!letter.empty())
            AlphabetRuler::add_letter(letters, letter);
    }
    m_ruler.set_letters(std::move(letters));
}

bool FormContacts::stale() const { return m_revision != m_store.phone_index().revision(); }

bool FormContacts::refresh_when_stale()
{
    if (!stale())
        return false;
    refresh();
    return true;
}

void FormContacts::tick(double seconds)
{
    // A refresh may hand the ruler new letters, so its layout is finished after that.
    refresh_when_stale();
    m_ruler.finish_layout();
    Form::tick(seconds);
}

void FormContacts::layout_y()
{
    Form::layout_y();
    m_ruler.finish_layout();
}

std::optional<FormContacts::RowEntry> FormContacts::row_entry(int index) const
{
    PhoneList const& entries = m_store.phone_index().entries();
    if (stale() || index < 0 || std::size_t(index) >= m_filtered.size() || m_filtered[std::size_t(index)] >= entries.size())
        return std::nullopt;
    ContactPhone const& entry = entries[m_filtered[std::size_t(index)]];
    bool same = false;
    // The neighbour is the row above in the filtered list, not the entry before in the index. With
    // m_filtered holding 4 and 7, row 1 compares entries 7 and 4. Entries with id -1 are left out,
    // or two unrelated numbers without a contact would pass for one.
    if (entry.contact_id != -1 && index >= 1) {
        std::size_t const above = m_filtered[std::size_t(index) - 1];
        same = above < entries.size() && entries[above].contact_id == entry.contact_id;
    }
    return RowEntry { entry, same };
}

bool FormContacts::is_own_number(ContactPhone const& entry) const
{
    // Without a phone filter no number counts as the chat's own, so every row can be toggled.
    std::u16string const& own = m_store.phone_filter();
    return !own.empty() && phones_match(entry.key, own);
}

std::unique_ptr<ListRow> FormContacts::create_row(VListElement&, int index)
{
    // The list is realising rows: a refresh here would drop them under it; the next tick does it.
    if (stale())
        return nullptr;
    return std::make_unique<ContactItem>(properties(), index, *this);
}

void FormContacts::row_chosen(VListElement& list, int index)
{
    if (&list != m_list || refresh_when_stale() || index < 0 || std::size_t(index) >= m_filtered.size())
        return;
    std::size_t const position = m_filtered[std::size_t(index)];
    // A copy, because the owner may add to the index and sort it while handling the choice, which
    // would leave a reference pointing at another entry or at freed memory.
    ContactPhone const entry = m_store.phone_index().entries().at(position);
    if (m_multi) {
        if (is_own_number(entry))
            return;
        // A match of 0 means not chosen and becomes set; any other value is cleared.
        m_store.phone_index().set_match(position, entry.match == 0);
        m_list->refresh_item(index);
        return;
    }
    m_owner.choose_contact(entry);
    close();
}

void FormContacts::on_text_changed(EditElement& edit)
{
    if (&edit != m_edit)
        return;
    refresh();
    // The same text serves as filter and as number to add, so the button can appear while rows
    // still match.
    m_add_button->set_visible_animated(looks_like_number(m_edit->text()));
}

bool FormContacts::on_char(std::u16string const& text)
{
    m_edit->set_text(m_edit->text() + text);
    return true;
}

bool FormContacts::on_key(KeyEvent const& event)
{
    // Only the press is handled; the release goes to the base. A press on an empty filter is still
    // consumed.
    if (event.key == key_backspace && event.down) {
        std::u16string text = m_edit->text();
        if (!text.empty()) {
            std::size_t cut = 1;
            // "A" followed by the pair D83D DE00 has size 3; cutting 2 leaves "A", where cutting 1
            // would leave half a character.
            if (text.size() >= 2 && is_low_surrogate(text.back()) && is_high_surrogate(text[text.size() - 2]))
                cut = 2;
            text.erase(text.size() - cut);
            m_edit->set_text(text);
        }
        return true;
    }
    return Form::on_key(event);
}

void FormContacts::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (&button == m_add_button) {
        // The typed number does not depend on a row position, so unlike a tapped row it is still
        // used after a refresh.
        refresh_when_stale();
        add_typed_number();
    } else if (&button == m_close) {
        // Leaving by this button gives up the pending texts, so the next chat shown does not pick
        // them up. Recipients toggled in multi mode are already in the index and stay, which is
        // why the chat screen is refreshed.
        m_store.forward_text().clear();
        m_store.insert_text().clear();
        if (m_multi)
            m_owner.refresh_chat_screen();
        close();
    }
}

void FormContacts::add_typed_number()
{
    ContactPhone const typed(m_edit->text());
    if (typed.key.empty())
        return;
    if (!m_multi) {
        m_owner.choose_contact(typed);
        close();
        return;
    }
    // The position is used at once, since the sort that follows may move the entry. Clearing the
    // filter afterwards brings back the full list with the new recipient in it.
    std::size_t const position = m_store.find_or_add_phone(typed);
    m_store.phone_index().set_match(position, true);
    m_store.sort_phone_index(true);
    clear_filter();
    refresh();
}

void FormContacts::on_letter(AlphabetRuler& ruler, RulerEvent const& event)
{
    if (&ruler != &m_ruler || refresh_when_stale())
        return;
    // A negative index means that no letter is touched, so the hint goes away and the list stays
    // where it is.
    if (event.index < 0) {
        m_hint->set_visible(false);
        return;
    }
    m_hint->set_visible(event.pressed);
    m_hint->set_property(u"#text", event.letter);
    PhoneList const& entries = m_store.phone_index().entries();
    for (std::size_t i = 0; i < m_filtered.size(); ++i) {
        // The first row with the letter wins; when none has it, the list does not move.
        if (first_letter(shown_name(entries[m_filtered[i]])) == event.letter) {
            m_list->scroll_to_item(int(i));
            return;
        }
    }
}

void FormContacts::close()
{
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}
