// The About screen: the program's name and version over two links, the portal and the maker's
// logo, each opened in the browser; its back button closes it. It rebinds on every skin or
// language reload, so the name and the word "Version" follow the language.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/list_row.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <string>

class ButtonElement;
class TextElement;
class VListElement;

class AboutContainer : public Form, public SkinListener, public ButtonListener, public ListAdapter {
public:
    // Joins the properties' skin listeners and binds (reload_skin).
    AboutContainer(PropertiesImpl& properties, std::u16string version);
    ~AboutContainer() override;

    // Binds to "About": "about_panel" with its "list" (one row) and "back", all required
    // (tolvar::NodeNotFoundInSkin, tolvar::NodeNotFound). Logs the time it took.
    void reload_skin(PropertiesImpl& properties) override;
    std::unique_ptr<ListRow> create_row(VListElement& list, int index) override;
    void row_chosen(VListElement& list, int index) override;
    // The back button closes the screen with its transition.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    std::u16string const& version() const { return m_version; }
    std::u16string const& program_name() const { return m_program_name; }
    Element* panel() const { return m_panel; }
    VListElement* list() const { return m_list; }
    ButtonElement* back() const { return m_back; }

private:
    std::u16string m_version;
    std::u16string m_program_name;
    Element* m_panel { nullptr };
    VListElement* m_list { nullptr };
    ButtonElement* m_back { nullptr };
};

// The list's one row, bound to "AboutElementTop": "app" and "version" texts, the "portal"
// element, the "btn_portal" and "quor" link buttons, all required.
class AboutElementTop : public ListRow, public ButtonListener {
public:
    AboutElementTop(AboutContainer& container, PropertiesImpl const& properties);

    // "app" := the program name, "version" := the language's "Version", a blank, the version.
    void bind_row(VListElement& list, int fresh) override;
    // "btn_portal" opens the language's "LOGO_URL", "quor" its "QUOR_LOGO_URL".
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

private:
    AboutContainer& m_container;
    PropertiesImpl const& m_properties;
    TextElement* m_app { nullptr };
    TextElement* m_version { nullptr };
    Element* m_portal { nullptr };
    ButtonElement* m_btn_portal { nullptr };
    ButtonElement* m_quor { nullptr };
};

// Opens the web page in the browser through the shell; the result is not checked.
void open_url(std::u16string const& url);
