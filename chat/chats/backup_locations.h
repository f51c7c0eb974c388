// Where the backup file may live: My Documents, then the folder of that name on every storage
// card with room. The last location is where a new backup goes; a search for one goes from the
// last to the first.
#pragma once

#include <foundation/path/find.h>

#include <string>
#include <vector>

// expand_path("%my_documents%"), computed once.
std::u16string const& my_documents_path();
// The last component of my_documents_path.
std::u16string const& my_documents_name();

// Free bytes a card needs on itself to hold a backup (more than this).
constexpr unsigned long long backup_card_free_bytes = 1000000;

// A find_drives visitor adding join_path(card, my_documents_name) for every card that exists,
// has more than backup_card_free_bytes free on its own volume and does not hold My Documents.
class BackupLocations : public PathCollector {
public:
    bool on_directory(std::u16string const& root) override;
};

// My Documents, then the cards' folders in the order find_drives gives them; collected anew at
// every call, so that a card inserted or removed in between counts.
std::vector<std::u16string> backup_locations();
