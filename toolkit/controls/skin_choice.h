// The skin and the language: picked at start-up from the user's last choice in the registry, then
// fallbacks; offered in the Language and Skin submenus when there is a choice; applied by a
// choice, which loads the file into the live properties and remembers its base name.
//
// The choice is kept under "HKEY_CURRENT_USER\Software\Quor\" + product key as the strings
// `Skin` and `Language`, written only when the user chooses. A stored name holding '\', '/', ':'
// or a control character would point outside the folders and counts as missing (it is logged and
// left in the registry).
#pragma once

#include <toolkit/menu/menu_item.h>
#include <toolkit/skin/properties.h>

#include <string>
#include <vector>

// registry Skin, then "default", then the first selectable skin of folder + "/skins/bin" that
// loads (in search order). folder empty: "%app_path%". False when none loads.
bool load_startup_skin(PropertiesImpl& properties, std::u16string const& product_key, std::u16string folder);
// registry Language, then the device's language, then "english", then the first "*.lng" of
// "%app_path%" that reads. False when none reads.
bool load_startup_language(PropertiesImpl& properties, std::u16string const& product_key);

// More than one language file, or more than one selectable skin.
bool has_several_languages();
bool has_several_skins();

// Given every name a menu's listener hears. "Language" fills items with the language files (the
// current one checked) and a last "Cancel" on cancel_item_node; "Language#NAME" loads NAME.lng and
// remembers it. True only when a choice was applied: the caller then sends the skin reload.
bool handle_language_menu(PropertiesImpl& properties, std::u16string const& product_key, std::u16string const& name,
    std::vector<MenuItem>& items, std::u16string const& cancel_item_node);
// The same for "Skin" and "Skin#NAME"; an item's text is the language's "Skin#NAME" when it has
// one, else the bare name.
bool handle_skin_menu(PropertiesImpl& properties, std::u16string const& product_key, std::u16string const& name,
    std::vector<MenuItem>& items, std::u16string const& cancel_item_node);
