/*
 * Keeps the user's templates and the language's defaults in one vector, with m_user_count as the
 * border between them: indexes below it can be deleted and are saved, the rest only used. A chosen
 * row is remembered in m_chosen_index, which the popup menu's commands act on later. A text leaves
 * the screen through the chat store's insert text, which has to be set before the owner is called.
 * Each change updates the vector, the list and the count before it is saved.
 */
#include <chat/screens/form_templates.h>

#include <chat/chats/chat_store.h>
#include <chat/screens/template_item.h>
#include <chat/screens/templates_text.h>
#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/shell/application.h>

#include <foundation/registry/registry.h>

#include <climits>

// Visible to other sources although const, because the header declares it extern.
char16_t const templates_value_name[] = u"Templates";

namespace {

// The list counts in int, so a larger size is capped instead of wrapping to a negative number.
int count_of(std::vector<std::u16string> const& templates)
{
    return int(std::min<std::size_t>(templates.size(), INT_MAX));
}

} // namespace

FormTemplates::FormTemplates(PropertiesImpl& properties, TemplatesOwner& owner)
    : SkinListener(properties)
    , m_menu(this, properties, this, u"Menu", u"MenuElement")
    , m_owner(owner)
{
    reload_skin(properties);
}

FormTemplates::~FormTemplates()
{
    // The application must not keep a destroyed screen, so the menu and then the screen are taken
    // off at once; at shutdown the application may already be gone.
    if (Application* application = Application::instance()) {
        application->close_screen(m_menu, false);
        application->close_screen(*this, false);
    }
}

void FormTemplates::reload_skin(PropertiesImpl& properties)
{
    // Cleared first, so that a throw below leaves null and not pointers from the former binding.
    m_close = nullptr;
    m_add = nullptr;
    m_list = nullptr;
    m_edit = nullptr;
    if (!bind_to_node(properties, u"FormTemplates"))
        raise_node_not_found_in_skin(u"FormTemplates");
    bind_child_or_throw(m_close, *this, u"btnClose", this);
    bind_child_or_throw(m_add, *this, u"btnAdd", this);
    bind_required_child(m_list, *this, u"list", this);
    bind_required_child(m_edit, *this, u"edit", nullptr);
    m_list->set_adapter(this);
    // The count comes from the vector, so the templates are loaded before it is set; the defaults
    // then follow a newly chosen language too.
    load_templates();
    m_list->set_count(count_of(m_templates));
}

void FormTemplates::load_templates()
{
    m_templates.clear();
    std::u16string stored;
    reg_get_string(chat_store_settings_key, templates_value_name, stored);
    split_templates(stored, m_templates);
    // Taken between the two splits, which relies on split_templates appending. With 2 stored and 5
    // default templates it is 2: indexes 0 and 1 are the user's, 2 to 6 the defaults.
    m_user_count = count_of(m_templates);
    split_templates(properties().translate(u"DefaultTemplates"), m_templates);
}

void FormTemplates::save_templates()
{
    // Only the first m_user_count entries are written; saved defaults would come back as the
    // user's own and appear twice.
    if (m_user_count > 0)
        reg_set_string(chat_store_settings_key, templates_value_name, join_templates(m_templates, std::size_t(m_user_count)));
    else
        reg_delete_value(chat_store_settings_key, templates_value_name);
}

std::unique_ptr<ListRow> FormTemplates::create_row(VListElement&, int)
{
    return std::make_unique<TemplateItem>(properties(), m_templates);
}

void FormTemplates::row_chosen(VListElement&, int index)
{
    m_chosen_index = index;
    if (!chosen_valid())
        return;
    // Manage mode stops here; on_menu goes on with the index kept above.
    if (!m_insert_mode) {
        m_menu.show_menu(u"Templates", u"", true);
        return;
    }
    if (ChatStore* store = ChatStore::instance())
        store->insert_text() = m_templates[std::size_t(index)];
    m_owner.apply_pending_text();
    close();
}

void FormTemplates::on_menu(void*, std::u16string const& name, std::u16string&, std::vector<MenuItem>& items)
{
    if (name == u"Templates") {
        if (m_chosen_index >= 0 && m_chosen_index < m_user_count)
            items.emplace_back(u"Delete", u"");
        items.emplace_back(u"Send", u"");
        items.emplace_back(u"Cancel", u"");
    } else if (name == u"Delete") {
        delete_chosen();
    } else if (name == u"Send" && chosen_valid()) {
        // The text waits in the store while the user picks the contact.
        if (ChatStore* store = ChatStore::instance())
            store->insert_text() = m_templates[std::size_t(m_chosen_index)];
        m_owner.open_contacts_chooser(false);
        close();
    }
}

void FormTemplates::on_click(ButtonElement& button, ButtonEvent const&)
{
    if (button.id() == u"btnClose")
        close();
    else if (button.id() == u"btnAdd")
        add_from_edit();
}

void FormTemplates::add_from_edit()
{
    std::u16string const text = m_edit->display_text();
    if (!text.empty()) {
        // A new template goes to the front, inside the user's range, and the count must grow
        // before the save: with 2 templates it becomes 3, and a save with 2 would lose the last
        // one.
        m_templates.insert(m_templates.begin(), text);
        m_list->insert_item(0);
        m_list->scroll_to_item(0);
        ++m_user_count;
        save_templates();
    }
    // The field is emptied and loses the focus even when there was nothing to add.
    m_edit->set_text(u"");
    if (Application* application = Application::instance())
        application->set_edit_focus(nullptr, true);
}

void FormTemplates::delete_chosen()
{
    // Only the user's own templates go; the menu offers Delete for no other.
    if (m_chosen_index < 0 || m_chosen_index >= m_user_count)
        return;
    m_templates.erase(m_templates.begin() + m_chosen_index);
    m_list->remove_item(m_chosen_index);
    // Lowered before the save, or the first default, now moved down into the freed place, would be
    // stored as the user's.
    --m_user_count;
    save_templates();
}

void FormTemplates::close()
{
    if (Application* application = Application::instance())
        application->close_screen(*this, true);
}
