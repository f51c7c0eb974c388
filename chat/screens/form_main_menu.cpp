// The main menu of FormMain: what it offers and what its commands do.
#include "form_main.h"

#include "form_templates.h"
#include "message_dialog.h"

#include <chat/chats/chat_store.h>

#include <toolkit/controls/skin_choice.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/path/file_ops.h>
#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

namespace {

// The backup's path travels inside the menu item's name: fill_options_menu puts it after this
// prefix and on_menu cuts it off again, so no member has to remember it between the two calls.
std::u16string const restore_prefix = u"Restore_";
// The product key of the skin and language choice.
std::u16string const product_key = u"Parvela";

// The store must exist before a menu opens, as the pointer is dereferenced without a test.
ChatStore& chat_store()
{
    return *ChatStore::instance();
}

} // namespace

// Runs both when a menu opens, to fill items, and when an item is chosen, to carry it out; the
// name alone tells which. A name added to a fill function below needs its branch here.
void FormMain::on_menu(void*, std::u16string const& name, std::u16string&, std::vector<MenuItem>& items)
{
    Application& application = *Application::instance();
    if (name == u"MainMenu") {
        fill_main_menu(items);
    } else if (name == u"Options") {
        fill_options_menu(items);
    } else if (name == u"Backup") {
        backup();
    } else if (name.compare(0, restore_prefix.size(), restore_prefix) == 0) {
        // Everything after the prefix is the path: "Restore_a/b" gives "a/b".
        restore(name.substr(restore_prefix.size()));
    } else if (name == u"About") {
        application.show_screen(m_about, false, true);
    } else if (name == u"Help") {
        open_help();
    } else if (name == u"Minimize") {
        application.minimize();
    } else if (name == u"Exit") {
        application.quit();
    } else if (name == u"Alerts") {
        toggle_alerts();
    } else if (name == u"Templates") {
        show_templates(false);
    }
    // Both always run: each fills its own submenu or applies its own choice.
    bool const language = handle_language_menu(properties(), product_key, name, items, u"MenuElement");
    bool const skin = handle_skin_menu(properties(), product_key, name, items, u"MenuElement");
    if (language || skin) {
        // The popup is taken down in case it is still up from an earlier choice, then shown
        // afresh. The reload is left to its tick, since FormMain's own reload_skin replaces the
        // screens.
        application.close_screen(m_reload, false);
        application.show_screen(m_reload, true, true);
    }
}

void FormMain::fill_main_menu(std::vector<MenuItem>& items) const
{
    MenuItem buttons(std::u16string(menu_item_four_buttons), u"");
    buttons.item_node = u"MenuElement4Buttons";
    items.push_back(buttons);
    MenuItem alerts(u"Alerts", u"");
    // Read at each filling, so the mark follows the last toggle.
    alerts.checked = chat_store().alerts();
    items.push_back(alerts);
    items.emplace_back(u"Templates", u"");
    items.emplace_back(u"Options", u"");
    items.emplace_back(u"Cancel", u"");
}

void FormMain::fill_options_menu(std::vector<MenuItem>& items)
{
    items.emplace_back(u"Backup", u"");
    // Looked for at each opening, so a backup made a moment ago is offered; an empty path means
    // there is none and leaves Restore out.
    std::u16string const backup_path = chat_store().find_backup();
    if (!backup_path.empty())
        items.emplace_back(restore_prefix + backup_path, properties().translate(u"Restore"));
    // A choice of one is no choice, so Language and Skin appear only when there are several.
    if (has_several_languages())
        items.emplace_back(u"Language", u"");
    if (has_several_skins())
        items.emplace_back(u"Skin", u"");
    items.emplace_back(u"Cancel", u"");
}

void FormMain::toggle_alerts()
{
    ChatStore& store = chat_store();
    store.set_alerts(!store.alerts());
    // The value is read back from the store, so the registry keeps what the store really holds.
    reg_set_dword(chat_store_settings_key, u"Alerts", store.alerts() ? 1 : 0);
}

void FormMain::backup()
{
    std::u16string const path = chat_store().export_backup();
    // An empty path is a save that failed: the old backup, if any, stays.
    if (path.empty())
        show_message(properties().translate(u"BackupFailed"));
    else
        show_message(properties().translate(u"MessagesSaved") + u"\n" + path);
}

void FormMain::restore(std::u16string const& path)
{
    // The splash has a skin of its own, declared before the form so that it outlives the form
    // bound to it.
    PropertiesImpl splash_skin;
    Form splash;
    // A skin that does not load and a node that is missing raise the same exception, before the
    // store is touched.
    if (!Properties::load_skin(splash_skin, u"%app_path%/skins/bin/splash.skin", get_screen_metrics())
        || !splash.bind_to_node(splash_skin, u"FormSplash"))
        raise_node_not_found_in_skin(u"FormSplash");
    Application& application = *Application::instance();
    application.show_screen(splash, true, true);
    bool const restored = chat_store().restore_backup(path);
    // The splash goes on success and failure alike, and before the failure message comes up.
    application.close_screen(splash, true);
    if (!restored)
        show_message(properties().translate(u"RestoreFailed"));
}

void FormMain::open_help()
{
    Application::instance()->set_idle();
    // The file name comes from the translation, so each language can name its own help page.
    execute_file(expand_path(u"%app_path%/help/" + properties().translate(u"Help_link")), u"");
}

void FormMain::show_message(std::u16string const& text)
{
    // A skin may leave the text element out; the dialog then shows without the message.
    if (TextElement* element = m_message_screen->text())
        element->set_text(text);
    Application& application = *Application::instance();
    // One dialog serves every message, so it is closed first in case an earlier one still stands.
    application.close_screen(*m_message_screen, false);
    application.show_screen(*m_message_screen, true, true);
}
