// The contact picker: the phone index as a list of rows under a filter edit field, with an
// alphabet ruler beside it. In multi mode a chosen row toggles a recipient of the open chat (the
// index's match flags) and the chat's own number stays; in single mode the chosen entry goes to
// the owner and the screen closes. A typed number becomes an entry through the add button.
//
// The rows name entries by their position in the filtered list. Contact notices change the index
// under the open picker; the index's revision tells, and the picker then filters again (its
// filter and mode kept) before it uses any position: every tick, and before it binds a row, takes
// a choice, a letter or the add button. A choice or letter meant for the old list is dropped.
#pragma once

#include <chat/contacts/contact_phone.h>
#include <chat/screens/alphabet_ruler.h>

#include <toolkit/controls/button_listener.h>
#include <toolkit/elements/edit_listener.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/properties.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ButtonElement;
class ChatStore;
class ContactPickerOwner;
class EditElement;
class TextElement;
class VListElement;

class FormContacts : public Form,
                     public SkinListener,
                     public ListAdapter,
                     public EditListener,
                     public ButtonListener,
                     public RulerListener {
public:
    // What a row shows: a copy of its entry, and whether the row above is of the same contact.
    struct RowEntry {
        ContactPhone entry;
        bool same_contact { false };
    };

    // Binds the skin at once (reload_skin); the chat store is the running one.
    FormContacts(PropertiesImpl& properties, ContactPickerOwner& owner);
    ~FormContacts() override;

    void tick(double seconds) override;
    void layout_y() override;
    // Backspace takes the filter's last character (a surrogate pair whole).
    bool on_key(KeyEvent const& event) override;
    // Appends to the filter without opening the native edit box.
    bool on_char(std::u16string const& text) override;

    void reload_skin(PropertiesImpl& properties) override;

    void row_chosen(VListElement& list, int index) override;
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;

    void on_text_changed(EditElement& edit) override;
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    void on_letter(AlphabetRuler& ruler, RulerEvent const& event) override;

    void open(bool multi);
    // Filters again and brings the list, title, buttons and ruler up to date.
    void refresh();
    void clear_filter();

    // For the rows, at their binding: none for a position the current list does not hold, or
    // while the list is stale.
    std::optional<RowEntry> row_entry(int index) const;
    // The open chat's own number (the store's phone filter), which multi mode never toggles.
    bool is_own_number(ContactPhone const& entry) const;
    bool multi() const { return m_multi; }
    std::u16string const& filter_text() const;

    std::vector<std::size_t> const& filtered() const { return m_filtered; }
    AlphabetRuler const& ruler() const { return m_ruler; }
    VListElement* list() const { return m_list; }
    EditElement* edit() const { return m_edit; }
    TextElement* title() const { return m_title; }
    Element* hint() const { return m_hint; }
    ButtonElement* add_button() const { return m_add_button; }
    ButtonElement* close_button() const { return m_close; }

private:
    // Refreshes when the index changed since the list was made; true when it had.
    bool refresh_when_stale();
    bool stale() const;
    void filter_contacts();
    void add_typed_number();
    void close();

    ChatStore& m_store;
    ContactPickerOwner& m_owner;
    AlphabetRuler m_ruler;
    TextElement* m_title { nullptr };
    VListElement* m_list { nullptr };
    EditElement* m_edit { nullptr };
    ButtonElement* m_close { nullptr };
    ButtonElement* m_add { nullptr };
    ButtonElement* m_write { nullptr };
    Element* m_hint { nullptr };
    ButtonElement* m_add_button { nullptr };
    std::vector<std::size_t> m_filtered;
    std::uint64_t m_revision { 0 };
    bool m_multi { true };
};
