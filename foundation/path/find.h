// File search with visitor callbacks, and the storage cards.
#pragma once

#include <device/files.h>

#include <string>
#include <vector>

// The callbacks of find_files and find_drives. Returning false stops the search of the folder
// where it happened (the search of its parent goes on).
class FileVisitor {
public:
    virtual bool on_file(std::u16string const&) { return true; }
    virtual bool on_directory(std::u16string const&) { return true; }
    virtual ~FileVisitor() = default;
};

// A visitor that owns a list of paths for its derived collectors to fill.
class PathCollector : public FileVisitor {
public:
    std::vector<std::u16string>& paths() { return m_paths; }
    std::vector<std::u16string> const& paths() const { return m_paths; }

private:
    std::vector<std::u16string> m_paths;
};

// A find handle, closed unless it is INVALID_HANDLE_VALUE.
class ScopedFind {
public:
    explicit ScopedFind(HANDLE find) : m_find(find) { }
    ~ScopedFind();
    ScopedFind(ScopedFind const&) = delete;
    ScopedFind& operator=(ScopedFind const&) = delete;

    HANDLE handle() const { return m_find; }
    bool is_valid() const { return m_find != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_find;
};

// First the files of folder matching file_pattern (on_file), then its folders matching
// folder_pattern (on_directory, and when recurse is set the same search inside each). Entries come
// in the file system's order; "." and ".." are never visited. A folder that cannot be searched
// has no entries. Always true.
bool find_files(FileVisitor& visitor, std::u16string const& folder, std::u16string const& file_pattern,
    std::u16string const& folder_pattern, bool recurse);

// Offers every storage card folder ("\<card name>") to on_directory, except the card that holds
// My Documents and cards of 1,000,000 bytes or less. Always true.
bool find_drives(FileVisitor& visitor);
