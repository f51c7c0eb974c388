/*
 * Finds, loads and remembers skin and language files. At start-up a stored name is tried first,
 * then fixed fallbacks, then whatever the folder search returns. The two submenus share
 * handle_menu, and a ChoiceKind supplies the file paths, loader and item texts in which they
 * differ. A menu choice is written to the registry under the same value name that start-up reads.
 */
#include <toolkit/controls/skin_choice.h>

#include <toolkit/controls/file_collectors.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/locale/language.h>
#include <foundation/log/log.h>
#include <foundation/path/path_text.h>
#include <foundation/registry/registry.h>
#include <foundation/text/string_utils.h>

#include <algorithm>
#include <functional>

namespace {

std::u16string const app_path = u"%app_path%";
std::u16string const skins_folder = u"/skins/bin";
std::u16string const skin_extension = u".skin";
std::u16string const language_extension = u".lng";

std::u16string choice_key(std::u16string const& product_key) { return u"HKEY_CURRENT_USER\\Software\\Quor\\" + product_key; }

// A base name that stays inside its folder: no separator, drive colon or control character.
bool is_plain_name(std::u16string const& name)
{
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'\\' || c == u'/' || c == u':' || c < 0x20; });
}

// The registry's name of the value; empty when missing or not a plain name (logged as bad_line).
std::u16string stored_name(std::u16string const& product_key, std::u16string const& value, char16_t const* bad_line)
{
    std::u16string name;
    reg_get_string(choice_key(product_key), value, name);
    // An empty name passes this check too, so it is returned without a log line.
    if (is_plain_name(name))
        return name;
    // bad_line brings the opening brace that is closed here.
    get_log() << bad_line << name << u"}\n";
    return {};
}

std::vector<std::u16string> language_files()
{
    FileCollector collector;
    collect_files(collector, app_path, u"*" + language_extension);
    return collector.files();
}

std::vector<std::u16string> skin_files(std::u16string const& folder)
{
    SkinFileCollector collector;
    collect_files(collector, folder + skins_folder, u"*" + skin_extension);
    return collector.paths();
}

bool load_skin_file(PropertiesImpl& properties, std::u16string const& file)
{
    return Properties::load_skin(properties, file, get_screen_metrics());
}

bool load_language_file(PropertiesImpl& properties, std::u16string const& file) { return properties.reload(file); }

// The predicate does the loading, so any_of stops at the first file that loads and leaves the
// later ones untried. An empty list gives false.
bool load_first(std::vector<std::u16string> const& files, std::function<bool(std::u16string const&)> const& load)
{
    return std::any_of(files.begin(), files.end(), load);
}

// What differs between the two submenus.
struct ChoiceKind {
    std::u16string menu; // "Language": fill the submenu
    std::u16string value; // the registry value, also the items' name prefix before '#'
    std::u16string (*file_of)(std::u16string const& base);
    std::vector<std::u16string> (*list)();
    std::u16string const& (*loaded)(PropertiesImpl const& properties);
    bool (*load)(PropertiesImpl& properties, std::u16string const& file);
    std::u16string (*text_of)(PropertiesImpl const& properties, std::u16string const& base);
};

ChoiceKind const language_kind {
    u"Language",
    u"Language",
    [](std::u16string const& base) { return app_path + u"/" + base + language_extension; },
    language_files,
    [](PropertiesImpl const& properties) -> std::u16string const& { return properties.file_name(); },
    load_language_file,
    [](PropertiesImpl const&, std::u16string const& base) { return base; },
};

ChoiceKind const skin_kind {
    u"Skin",
    u"Skin",
    [](std::u16string const& base) { return app_path + skins_folder + u"/" + base + skin_extension; },
    [] { return skin_files(app_path); },
    [](PropertiesImpl const& properties) -> std::u16string const& { return properties.skin_file(); },
    load_skin_file,
    [](PropertiesImpl const& properties, std::u16string const& base) {
        std::u16string const key = u"Skin#" + base;
        // Looks the key up before translating, so a skin without an entry in the language table
        // shows its bare name.
        return properties.table().count(key) ? properties.translate(key) : base;
    },
};

// Handles one menu name in one of three ways: the submenu's own name fills items, a name with the
// prefix applies a choice, and other names are ignored. Only an applied choice returns true, so
// filling the menu does not make the caller reload.
bool handle_menu(ChoiceKind const& kind, PropertiesImpl& properties, std::u16string const& product_key,
    std::u16string const& name, std::vector<MenuItem>& items, std::u16string const& cancel_item_node)
{
    std::u16string const prefix = kind.value + u"#";
    if (name == kind.menu) {
        std::vector<std::u16string> files = kind.list();
        // Sorts by whole path and by character code, so upper-case ASCII letters come before
        // lower-case ones.
        std::sort(files.begin(), files.end());
        // Compares base names without regard to case, so the loaded file is still checked when its
        // folder or letter case differs from the listed path.
        std::u16string const current = to_upper(base_name(kind.loaded(properties)));
        for (std::u16string const& file : files) {
            std::u16string const base = base_name(file);
            // The item carries the base name, from which file_of builds the path again when the
            // item is chosen.
            MenuItem item(prefix + base, kind.text_of(properties, base));
            item.checked = to_upper(base) == current;
            items.push_back(std::move(item));
        }
        // This name lacks the prefix, so choosing it falls through to the false return below and
        // changes nothing.
        MenuItem cancel(u"Cancel", u"");
        cancel.item_node = cancel_item_node;
        items.push_back(std::move(cancel));
        return false;
    }
    // A name shorter than the prefix simply compares unequal, so no length check is needed before
    // substr.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::u16string const rest = name.substr(prefix.size());
    // For example, "Language#french" leaves "french", which becomes "%app_path%/french.lng".
    std::u16string const file = kind.file_of(rest);
    // Choosing the file already loaded, or one that fails to load, returns before the registry
    // write, so the earlier choice stays stored.
    if (file == kind.loaded(properties) || !kind.load(properties, file))
        return false;
    reg_set_string(choice_key(product_key), kind.value, rest);
    return true;
}

} // namespace

bool load_startup_skin(PropertiesImpl& properties, std::u16string const& product_key, std::u16string folder)
{
    if (folder.empty())
        folder = app_path;
    // The value name has to match skin_kind.value, under which handle_menu stores the choice.
    std::u16string const name = stored_name(product_key, u"Skin", u"Bad skin name {");
    // Builds the path from the caller's folder; skin_kind.file_of is tied to app_path and would
    // ignore it.
    auto const in_folder = [&](std::u16string const& base) { return folder + skins_folder + u"/" + base + skin_extension; };
    if (!name.empty() && load_skin_file(properties, in_folder(name)))
        return true;
    if (load_skin_file(properties, in_folder(u"default")))
        return true;
    return load_first(skin_files(folder), [&](std::u16string const& file) { return load_skin_file(properties, file); });
}

bool load_startup_language(PropertiesImpl& properties, std::u16string const& product_key)
{
    std::u16string const name = stored_name(product_key, u"Language", u"Bad language name {");
    // The stored name may be empty after a missing or rejected registry value, and the check in
    // the loop skips it instead of trying a file named just ".lng".
    for (std::u16string const& base : { name, language_name(), std::u16string(u"english") }) {
        if (!base.empty() && load_language_file(properties, language_kind.file_of(base)))
            return true;
    }
    return load_first(language_files(), [&](std::u16string const& file) { return load_language_file(properties, file); });
}

bool has_several_languages() { return language_files().size() > 1; }

// Counts the skins under app_path, the folder the Skin submenu lists, even if start-up was given
// another one. The folder is searched again on each call.
bool has_several_skins() { return skin_files(app_path).size() > 1; }

bool handle_language_menu(PropertiesImpl& properties, std::u16string const& product_key, std::u16string const& name,
    std::vector<MenuItem>& items, std::u16string const& cancel_item_node)
{
    return handle_menu(language_kind, properties, product_key, name, items, cancel_item_node);
}

bool handle_skin_menu(PropertiesImpl& properties, std::u16string const& product_key, std::u16string const& name,
    std::vector<MenuItem>& items, std::u16string const& cancel_item_node)
{
    return handle_menu(skin_kind, properties, product_key, name, items, cancel_item_node);
}
