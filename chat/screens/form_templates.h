// FormTemplates: the screen of ready-made message texts on the skin node "FormTemplates". The
// user's own templates (the registry's Templates value) come first, then the language's default
// ones. btnAdd puts the edit's text in front as a new template of the user's; a chosen template
// goes into the open chat (insert mode) or offers Send and, for the user's own, Delete (manage
// mode). The main screen owns it and builds it anew on every skin reload.
#pragma once

#include <chat/screens/templates_owner.h>
#include <toolkit/controls/button_listener.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/properties.h>

#include <string>
#include <vector>

class ButtonElement;
class EditElement;
class VListElement;

// The registry value of the user's templates, under the program's settings key.
extern char16_t const templates_value_name[];

class FormTemplates : public Form,
                      public SkinListener,
                      public ListAdapter,
                      public ButtonListener,
                      public MenuListener {
public:
    // Joins the properties' skin listeners and binds (reload_skin); owner is not owned.
    FormTemplates(PropertiesImpl& properties, TemplatesOwner& owner);
    ~FormTemplates() override;

    // "FormTemplates" (tolvar::NodeNotFoundInSkin), then btnClose, btnAdd, list and edit
    // (tolvar::NodeNotFound), the templates loaded again and the list filled.
    void reload_skin(PropertiesImpl& properties) override;
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;
    void row_chosen(VListElement& list, int index) override;
    void on_click(ButtonElement& button, ButtonEvent const& event) override;
    void on_menu(void* menu, std::u16string const& name, std::u16string& title, std::vector<MenuItem>& items) override;

    // The user's templates from the registry, then the language's defaults.
    void load_templates();
    // The user's templates to the registry, or the value deleted when there are none.
    void save_templates();

    // Set by the owner before each showing.
    void set_insert_mode(bool insert) { m_insert_mode = insert; }
    bool insert_mode() const { return m_insert_mode; }
    std::vector<std::u16string> const& templates() const { return m_templates; }
    int user_count() const { return m_user_count; }
    int chosen_index() const { return m_chosen_index; }
    FormPopupMenu& popup_menu() { return m_menu; }
    ButtonElement* close_button() const { return m_close; }
    ButtonElement* add_button() const { return m_add; }
    VListElement* list() const { return m_list; }
    EditElement* edit() const { return m_edit; }

private:
    // Whether the chosen index names a template.
    bool chosen_valid() const { return m_chosen_index >= 0 && std::size_t(m_chosen_index) < m_templates.size(); }
    void add_from_edit();
    void delete_chosen();
    void close();

    ButtonElement* m_close { nullptr };
    ButtonElement* m_add { nullptr };
    VListElement* m_list { nullptr };
    EditElement* m_edit { nullptr };
    FormPopupMenu m_menu;
    TemplatesOwner& m_owner;
    std::vector<std::u16string> m_templates;
    int m_chosen_index { -1 };
    int m_user_count { 0 };
    bool m_insert_mode { false };
};
