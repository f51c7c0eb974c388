/*
 * Builds the list of backup folders by putting My Documents first and letting find_drives offer
 * each root to on_directory, which adds the cards that qualify.
 */
#include <chat/chats/backup_locations.h>

#include <foundation/path/file_info.h>
#include <foundation/path/file_ops.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>

std::u16string const& my_documents_path()
{
    static std::u16string const path = expand_path(u"%my_documents%");
    return path;
}

std::u16string const& my_documents_name()
{
    static std::u16string const name = file_name_part(strip_trailing_separator(my_documents_path()));
    return name;
}

bool BackupLocations::on_directory(std::u16string const& root)
{
    // The card's own volume is measured, and "\SD" does not hold "\SD Card\My Documents".
    if (FileInfo(root).exists() && free_disk_space(root) > backup_card_free_bytes
        && !path_lies_in(root, my_documents_path()))
        paths().push_back(join_path(root, my_documents_name()));
    // A root that was passed over gives true just like one that was added.
    return true;
}

std::vector<std::u16string> backup_locations()
{
    BackupLocations locations;
    // Added first, so the list is never empty and export_backup can take its last entry unchecked.
    locations.paths().push_back(my_documents_path());
    find_drives(locations);
    return std::move(locations.paths());
}
