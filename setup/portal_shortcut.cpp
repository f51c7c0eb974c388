#include "portal_shortcut.h"

#include "move_file.h"
#include "program_name.h"

#include <foundation/kv/key_value_file.h>
#include <foundation/log/log.h>
#include <foundation/path/file_info.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>
#include <foundation/platform/smartphone.h>

void rename_portal_shortcut(char16_t const* install_folder, std::u16string const& product_name,
    std::u16string const& name_key, bool install)
{
    if (!install_folder) {
        get_log() << u"Dir is NULL\n";
        return;
    }
    KeyValueFile language;
    if (!language.reload(join_path(install_folder, u"chinese.lng"))) {
        get_log() << u"chinese.lng not found\n";
        return;
    }
    std::u16string const portal = language.translate(u"PORTAL");
    get_log() << u"PORTAL is {" << portal << u"}\n";
    if (portal != u"KELMIR")
        return;

    std::u16string const name = language.translate(name_key);
    // The name becomes part of a path: one that names another folder would move a shortcut that
    // is not ours.
    if (!is_valid_program_name(name)) {
        get_log() << u"Bad program name {" << name << u"}\n";
        return;
    }
    std::u16string const folder = static_capability_is_smartphone() ? u"%start_menu%/" : u"%programs%/";
    std::u16string source = folder + product_name + u".lnk";
    std::u16string destination = folder + name + u".lnk";
    if (!install)
        source.swap(destination);
    get_log() << u"isrc={" << expand_path(source) << u"} idst={" << expand_path(destination) << u"}\n";

    // A missing source is not looked for first: the move itself fails.
    FileInfo source_file(source);
    if (!move_file(source_file, destination))
        get_log() << u"Move failed from {" << source << u"} to {" << destination << u"}\n";
}
